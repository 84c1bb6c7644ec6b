#include "app/App.h"

#include <charconv>
#include <cstdlib>
#include <cstring>
#include <system_error>
#include <utility>

#include "app/AboutWindowBase.h"
#include "app/ClipboardTimer.h"
#include "app/DownloadWindowBase.h"
#include "app/DropWindowBase.h"
#include "app/FileActions.h"
#include "app/FileTypes.h"
#include "app/IntakeRefusals.h"
#include "app/KankyouBase.h"
#include "app/LogModule.h"
#include "app/LogWindowBase.h"
#include "app/Menu.h"
#include "app/QuorviServerSocket.h"
#include "app/S_ErrorText.h"
#include "app/S_Menu.h"
#include "app/SavedListNumbers.h"
#include "app/StartupTimer.h"
#include "app/WindowOpeners.h"
#include "app/myglobal.h"
#include "http/CustomHeader.h"
#include "platform/core/MsgBox.h"
#include "platform/io/FolderItem.h"
#include "platform/io/TextInputStream.h"
#include "platform/text/Bytes.h"
#include "platform/text/Fields.h"
#include "platform/text/GmtOffset.h"
#include "platform/text/Numbers.h"
#include "platform/ui/Desktop.h"
#include "platform/ui/MenuItem.h"
#include "platform/ui/Window.h"
#include "prefs/AuthorizationList.h"
#include "prefs/PrefFile.h"
#include "prefs/PrefRead.h"
#include "prefs/PrefWrite.h"
#include "prefs/PreferenceFolder.h"

int App::ApiPortFrom(const char* value) {
  constexpr int kDefaultPort = 10248;
  if (!value) return kDefaultPort;
  const std::string_view text(value);
  int port = -1;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), port);
  if (error != std::errc() || end != text.data() + text.size() || port < 1 || port > 65535)
    return -1;
  return port;
}

int App::ApiPort = App::ApiPortFrom(std::getenv("QUORVIN_API_PORT"));

namespace {
// The command line's URL marker, matched byte for byte.
constexpr std::string_view kUrlMarker = "$URL ";

constexpr std::string_view kSettingsNotReadText =
    "設定ファイルを読み込めないため、起動を中止します。設定ファイルは書き換えません: ";
constexpr std::string_view kSettingsNotSavedText = "設定ファイルを保存できませんでした: ";

std::string SettingsFilePath() {
  return prefs::PreferenceFolder::Find().Child(prefs::kPrefFileName).NativePath();
}

void Enable(pf::MenuItem* item) {
  if (item) item->SetEnabled(true);
}
}  // namespace

App::App(std::vector<std::string> args) : commandLine_(pf::JoinFields(args, " ")) {
  FileTypes::_InitFileTypes();
  // The texts are Japanese, so are Qt's own dialogs and buttons.
  SetUiLanguage("ja");
  menu_ = Menu::Shared();
  SetMenuBar(menu_);
  _ApplicationAddMenuHandlers();
  myglobal::SetLockedFolderHandler([this] {
    pf::MsgBox(S_ErrorText::Error_Startup());
    Quit(0);
  });
}

App::~App() {
  myglobal::SetLockedFolderHandler({});
  FileTypes::MP_Release();
}

App* App::Get() {
  return dynamic_cast<App*>(pf::Application::Instance());
}

App::Services& App::Hooks() {
  static Services services;
  return services;
}

void App::_ApplicationAddMenuHandlers() {
  AddMenuHandler("menu_Preference", [this] { return _menu_Preference_Action(); });
  AddMenuHandler("menu_DownloadWindow", [this] { return _menu_DownloadWindow_Action(); });
  AddMenuHandler("menu_WindowClose", [this] { return _menu_WindowClose_Action(); });
  AddMenuHandler("menu_DLfolderOpen", [this] { return _menu_DLfolderOpen_Action(); });
  AddMenuHandler("menu_apple", [this] { return _menu_apple_Action(); });
  AddMenuHandler("menu_Errorlog", [this] { return _menu_Errorlog_Action(); });
  AddMenuHandler("menu_DropWindow", [this] { return _menu_DropWindow_Action(); });
  AddMenuHandler("menu_Scrap", [this] { return _menu_Scrap_Action(); });
  AddMenuHandler("menu_SaveDLWindowS", [this] { return _menu_SaveDLWindowS_Action(); });
  AddMenuHandler("menu_HP", [this] { return _menu_HP_Action(); });
  AddMenuHandler("QuorvinQuit", [this] { return _FileQuit_Action(); });
  AddMenuHandler("menu_logwindow", [this] { return _menu_logwindow_Action(); });
}

// ---- start-up and shutdown

bool App::WindowsComing() const {
  return opening_ > 0 || FirstRunPending();
}

void App::Event_Open() {
  const Opening opening(*this);
  myglobal::CL = "\r";
  MP_MenuText();
  int version = 0;
  if (pf::Gestalt("sysv", version) && version < 0x0A00) {
    Quit(0);  // start-up still runs to its end
  } else {
    myglobal::g_OScheck = true;
  }
  p_OpenCheck = true;
  myglobal::g_GMTseconds = static_cast<double>(static_cast<int64_t>(pf::TimeZoneMBS()));
  myglobal::Pref = prefa{};
  MP_ScriptRead();
  if (Hooks().filterSet) Hooks().filterSet();
  MP_PrefRead();
  if (!settingsComplete_) return;
  MP_AuthorizationListRead();
  myglobal::g_QuorviApiSocket = pf::New<QuorviServerSocket>();
  MP_QuorviApiSocketStart();
  myglobal::g_ClipboardTimer = pf::New<ClipboardTimer>();
  myglobal::g_ClipboardTimer->SetPeriod(1000);
  myglobal::g_ClipboardTimer->SetMode(myglobal::Pref.ClipboardURL == 1 ? pf::Timer::kMultiple
                                                                       : pf::Timer::kOff);
  // After the server listens: reading a long saved list gives the loop its turns, and what
  // the local API sends meanwhile waits behind the list instead of being turned away.
  MP_OpenFirstWindows();
  MP_CommandLine();
  // A quit that came while a long saved list was read has closed the windows already: what
  // the command line and the documents brought got a window all the same, which closes now
  // and so keeps its queue for the next start.
  if (Finished()) {
    for (const auto& path : std::exchange(startupDocuments_, {})) DeliverOpenDocument(path);
    for (pf::Ref<pf::Window>& w : pf::Window::List()) w->TryClose(true);
    return;
  }
  if (!startupDocuments_.empty()) {
    pf::Post(
        life_,
        [this] {
          for (const auto& path : std::exchange(startupDocuments_, {})) DeliverOpenDocument(path);
        },
        "OpenDocument");
  }
}

bool App::Event_CancelClose(bool) {
  MP_BackuplogDelete();
  return false;
}

void App::Event_Close() {
  MP_AppClose(true);
}

bool App::MP_AppClose(bool quitting) {
  // Only the quit ends the local API server: the preferences window's OK saves through here
  // too, and nothing would ever start the server again. It may not exist yet when the quit came
  // early in start-up.
  if (quitting && myglobal::g_QuorviApiSocket) myglobal::g_QuorviApiSocket->StopListening();
  // Incomplete settings (a read that failed) are never written over the user's file.
  int error = 0;
  if (prefs::MP_AppClose(p_OpenCheck && settingsComplete_, myglobal::Pref, &error) !=
      prefs::PrefWriteResult::Failed)
    return true;
  const std::string text =
      std::string(kSettingsNotSavedText) + SettingsFilePath() + " (" + std::strerror(error) + ")";
  LogModule::MG_ErrorLogPrint(text);
  if (!std::exchange(saveFailureShown_, true)) pf::MsgBox(text);
  return false;
}

void App::MP_QuorviApiSocketStart() {
  QuorviServerSocket& server = *myglobal::g_QuorviApiSocket;
  server.StopListening();
  server.Address = "127.0.0.1";
  server.Port = ApiPort;
  server.MinimumSocketsAvailable = 1;
  server.MaximumSocketsConnected = 99;
  server.Listen();
}

void App::MP_BackuplogDelete() {
  LogModule::MG_BackuplogDelete();
}

void App::MP_ScriptRead() {
  if (Hooks().scriptRead) Hooks().scriptRead(*this);
}

std::string App::MP_BOMdelete(const std::string& text) {
  if (text.size() >= 3 && text.compare(0, 3, "\xEF\xBB\xBF") == 0) return text.substr(3);
  return text;
}

// ---- preferences and first windows

void App::MP_PrefRead() {
  prefa& p = myglobal::Pref;
  prefs::PrefReadResult r;
  try {
    r = prefs::MP_PrefRead(myglobal::g_OScheck, p);
  } catch (const std::system_error& e) {
    // The record is half made: start-up stops here and the quit leaves the file alone.
    const std::string text =
        std::string(kSettingsNotReadText) + SettingsFilePath() + " (" + e.code().message() + ")";
    LogModule::MG_ErrorLogPrint(text);
    pf::MsgBox(text);
    Quit(1);
    return;
  }
  settingsComplete_ = true;
  for (prefs::PrefMessage m : r.messages) {
    pf::MsgBox(m == prefs::PrefMessage::StartupError ? S_ErrorText::Error_Startup()
                                                     : std::string(prefs::kNewSettingsFileText));
  }
  if (r.quitRequested) Quit(0);
  firstWindowsDue_ = r.loaded;
  myglobal::MG_CustomHeaderSet();
  p.BunkatsuMaeCheck = 1;
  if (!r.loaded) {
    if (auto about = AboutWindowBase::Shared()) about->Show();
    OpenTimer = std::make_unique<StartupTimer>();
    OpenTimer->SetPeriod(2000);
    OpenTimer->SetMode(pf::Timer::kSingle);
  }
}

void App::MP_OpenFirstWindows() {
  if (!std::exchange(firstWindowsDue_, false)) return;
  const prefa& p = myglobal::Pref;
  const bool reopened = p.SDLwindowListSave == 1 && MP_OpenSaveDLWindowS(true);
  // The menu bar belongs to the windows: a start that showed none could be neither used nor
  // quit from the desktop, so without the drop window it opens the download window.
  if (!reopened && (p.Kidou_SpeedDownloadWindow == 1 || p.kidou_DropWindow != 1)) {
    Downloader = DownloadWindowBase::New();
    Downloader->Hide();
    if (p.DownloadWindowWidth > 0) {
      Downloader->SetTop(p.DownloadWindowTop);
      Downloader->SetLeft(p.DownloadWindowLeft);
      Downloader->SetWidth(p.DownloadWindowWidth);
    }
    Downloader->Show();
  }
  if (p.kidou_DropWindow == 1) myglobal::MG_OpenDoropWindow();
}

void App::MP_AuthorizationListRead() {
  prefs::MP_AuthorizationListRead(myglobal::Pref);
}

void App::MP_AuthorizationListWrite() {
  prefs::MP_AuthorizationListWrite(myglobal::Pref);
}

bool App::MP_OpenSaveDLWindowS(bool /*atStartup*/) {
  pf::FolderItem folder = prefs::PreferenceFolder::Ensure();
  if (!folder) return false;
  // The registry knows every list's holder: a window's own list and one being read are not
  // reopened (a second window would fetch the same items), and the lists found here are not
  // yet read, so that no window made meanwhile (a read gives the loop its turns) takes one of
  // their numbers. Asked again at each number: a reopening may come in one of those turns.
  SavedListNumbers& numbers = SavedListNumbers::Shared();
  const Opening opening(*this);
  bool opened = false;
  for (long long j : numbers.Unclaimed(folder)) {
    // Windows made once the quit has begun would outlive the toolkit.
    if (QuitRequested() || Finished()) break;
    const std::string number = std::to_string(j);
    if (numbers.Holder(j) ||
        !folder.Child(std::string(SavedListNumbers::kPrefix) + number).Exists())
      continue;
    numbers.Reserve(j);
    pf::Ref<DownloadWindowBase> w = DownloadWindowBase::New();
    numbers.Unreserve();
    w->Hide();
    // It shows itself as soon as the list has told its place.
    w->MP_ListRead(number);
    if (w->IsOpen()) w->Show();
    opened = true;
  }
  return opened;
}

// ---- URLs that reach the application

void App::MP_CommandLine() {
  myglobal::IntakeRefusals refusals(myglobal::IntakeRefusals::Source::Outside);
  std::string text;
  if (commandLineUrls_) {
    text = pf::ReplaceAllB(*commandLineUrls_, "\r", myglobal::CL);
  } else {
    text = pf::NthFieldB(commandLine_, kUrlMarker, 2);
    text = pf::ReplaceAllB(text, "\"", "");
    text = pf::ReplaceAllB(text, ",", myglobal::CL);
  }
  if (Downloader && Downloader->ListBox1.Exists()) {
    Downloader->MP_ReadDownloadList(text, "", false);
    Downloader->Show();
    return;
  }
  // Reopened saved queues stand in for the start-up window: the URLs go to the newest window,
  // as the local API's do, instead of being lost; on a first run they wait for the window the
  // first-run dialog opens, and without any window one is opened for them.
  if (!text.empty()) myglobal::MG_DownloadWindowItemToroku(text, "");
}

bool App::MP_KeepForFirstWindow(const std::string& text, const std::string& referer) {
  if (!FirstRunPending()) return false;
  // Delivered in the first-run dialog's OK, yet from outside, as they came.
  waiting_.push_back([text, referer] {
    myglobal::IntakeRefusals refusals(myglobal::IntakeRefusals::Source::Outside);
    myglobal::MG_DownloadWindowItemToroku(text, referer);
  });
  return true;
}

bool App::FirstRunPending() const {
  return OpenTimer && !firstRunAnswered_;
}

void App::MP_FirstRunAnswered() {
  firstRunAnswered_ = true;
  for (const std::function<void()>& deliver : std::exchange(waiting_, {})) deliver();
  // An answer that opened no window still leaves one to reach the menus by; a quit that ended
  // the dialog wants none.
  if (!QuitRequested() && !Finished() && !AnyWindowShown()) MP_BringUpDownloadWindow();
  WindowsCame();
}

bool App::AnyWindowShown() {
  for (pf::Ref<pf::Window>& w : pf::Window::List())
    if (w->Visible()) return true;
  return false;
}

void App::MP_BringUpDownloadWindow() {
  // Before the first-run answer the window it opens is the one to bring up.
  if (FirstRunPending()) {
    waiting_.push_back([this] { MP_BringUpDownloadWindow(); });
    return;
  }
  if (pf::Ref<DownloadWindowBase> w = myglobal::MG_NewestDownloadWindow()) {
    w->Show();
    return;
  }
  myglobal::MG_OpenSingleDownloadWindow("", "");
}

bool App::Event_HandleAppleEvent(const std::string& eventClass, const std::string& eventId,
                                 const std::string& directObject) {
  if (!pf::TextEq(eventClass, "misc") || !pf::TextEq(eventId, "uasw")) return false;
  if (directObject.empty()) return true;
  // Before the first-run answer the URLs wait for the window it opens, as all others do.
  if (!MP_KeepForFirstWindow(directObject, ""))
    myglobal::MG_OpenSingleDownloadWindow(directObject, "");
  return true;
}

void App::Event_OpenDocument(const std::string& path) {
  pf::FolderItem item(path);
  if (!item || item.Directory()) return;
  auto in = pf::TextInputStream::Open(item);
  if (!in) return;
  // Without the start-up window the lines go where the local API's go, so that a document
  // opened before any window (or after the start-up window closed) is not lost.
  const bool startupWindow = Downloader && Downloader->ListBox1.Exists();
  // A document comes from a launcher or a later start: told once, in the notice.
  myglobal::IntakeRefusals refusals(myglobal::IntakeRefusals::Source::Outside);
  do {
    const std::string line = in->ReadLine();
    if (line.empty()) continue;
    if (startupWindow)
      Downloader->MP_ReadDownloadList(line, "", false);
    else
      myglobal::MG_DownloadWindowItemToroku(line, "");
  } while (!in->Eof());
  in->Close();
}

// ---- menus

void App::MP_MenuText() {
  struct Caption {
    pf::MenuItem* (*item)();
    std::string (*text)(std::string_view);
  };
  static const Caption captions[] = {
      {menu_File, S_Menu::MenuFile},
      {menu_URLListExport, S_Menu::URLListExport},
      {menu_CRCListInport, S_Menu::CRCListInport},
      {menu_Edit, S_Menu::MenuEdit},
      {EditUndo, S_Menu::Undo},
      {EditCut, S_Menu::Cut},
      {EditCopy, S_Menu::Copy},
      {menu_urlcopy, S_Menu::CopyURL},
      {EditPaste, S_Menu::Paste},
      {EditClear, S_Menu::Delete},
      {menu_All, S_Menu::SelAll},
      {menu_ItemInfo, S_Menu::SelectItemInfo},
      {menu_SelDel, S_Menu::SelectionItemDelete},
      {menu_del, S_Menu::DeleteAll},
      {menu_Preference, S_Menu::Preference},
      {menu_Download, S_Menu::MenuDownload},
      {menu_DLfolderOpen, S_Menu::OpenDownloadFolder},
      {menu_Window, S_Menu::MenuWindow},
      {menu_DownloadWindow, S_Menu::NewDownloadWindow},
      {menu_SaveDLWindowS, S_Menu::SaveDownloadWindow},
      {menu_DropWindow, S_Menu::DropWindow},
      {menu_ScriptWindow, S_Menu::ScriptWindow},
      {menu_logwindow, S_Menu::DownloadHistory},
      {menu_Errorlog, S_Menu::ErrorLog},
      {menu_Scrap, S_Menu::ScrapWindow},
      {menu_WindowClose, S_Menu::CloseWindow},
      {menu_Extra, S_Menu::MenuExtra},
      {menu_HP, S_Menu::SiteHomepage},
      {menu_apple, S_Menu::AboutQuorvin},
  };
  for (const Caption& c : captions) {
    if (pf::MenuItem* item = c.item()) item->SetText(c.text({}));
  }
}

void App::Event_EnableMenuItems() {
  Enable(menu_Preference());
  Enable(menu_DownloadWindow());
  Enable(menu_apple());
  Enable(menu_DLfolderOpen());
  Enable(menu_logwindow());
  Enable(menu_Errorlog());
  Enable(menu_DropWindow());
  Enable(menu_Scrap());
  Enable(menu_SaveDLWindowS());
  Enable(menu_HP());
  if (pf::Window::Count() > 0) Enable(menu_WindowClose());
  pf::Application::Event_EnableMenuItems();
}

bool App::_menu_Preference_Action() {
  KankyouBase::Shared()->Show();
  return false;
}

bool App::_menu_DownloadWindow_Action() {
  myglobal::MG_OpenSingleDownloadWindow("", "");
  return false;
}

bool App::_menu_WindowClose_Action() {
  const int count = pf::Window::Count();
  pf::Ref<pf::Window> target;
  if (myglobal::g_DropWindowCheck[0]) {
    target = pf::Window::At(count == 1 ? 0 : 1);
  } else if (count >= 1) {
    target = pf::Window::At(0);
  }
  if (target) target->TryClose(false);
  return false;
}

bool App::_menu_DLfolderOpen_Action() {
  const std::string& path = myglobal::Pref.DLFolder;
  if (path.empty()) return false;
  pf::FolderItem folder(path);
  if (folder) myglobal::MG_OpenFolder(folder.AbsolutePath());
  return false;
}

bool App::_menu_apple_Action() {
  if (auto about = AboutWindowBase::Shared()) about->Show();
  return false;
}

bool App::_menu_DropWindow_Action() {
  myglobal::MG_OpenDoropWindow();
  return false;
}

bool App::_menu_Scrap_Action() {
  myglobal::MG_NewScrapWindow();
  return false;
}

bool App::_menu_SaveDLWindowS_Action() {
  MP_OpenSaveDLWindowS(false);
  return false;
}

bool App::_menu_HP_Action() {
  pf::ShowURL(kQuorvinHomePage);
  return false;
}

bool App::_FileQuit_Action() {
  Quit(0);
  return false;
}

// ---- log window commands

bool App::_menu_logwindow_Action() {
  return ToggleLogWindow(0);
}

bool App::_menu_Errorlog_Action() {
  return ToggleLogWindow(1);
}

bool App::ToggleLogWindow(int page) {
  const prefa& p = myglobal::Pref;
  auto loadHistory = [](LogWindowBase& w) {
    const prefa& pref = myglobal::Pref;
    if (pref.Log_hozon == 1) {
      w.MP_LogRead();
    } else if (pref.Log_kiroku == 1) {
      w.MP_LogRead2();
    }
  };
  // The history command empties the list before it sets the page; the error-log command
  // after, and it shows a new window only once the history is loaded.
  auto fill = [&](LogWindowBase& w) {
    w.EditField1->SetText("");
    w.EditField1->SetText(myglobal::g_ErrorLog);
    if (page == 0) {
      w.Listbox1->DeleteAllRows();
      w.PagePanel1->SetValue(0);
    } else {
      w.PagePanel1->SetValue(1);
      w.Listbox1->DeleteAllRows();
    }
  };
  if (myglobal::g_LogwindowCheck) {
    pf::Ref<LogWindowBase> w = LogWindowBase::Shared();
    if (!w) return false;
    if (w->PagePanel1->Value() == page) {
      w->TryClose(false);
      return false;
    }
    fill(*w);
    loadHistory(*w);
    return false;
  }
  pf::Ref<LogWindowBase> w = LogWindowBase::Shared();
  if (!w) return false;
  if (p.LogwindowWidth > 0) {
    w->SetTop(p.LogwindowTop);
    w->SetLeft(p.LogwindowLeft);
    w->SetWidth(p.LogwindowWidth);
    w->SetHeight(p.LogwindowHeight);
  }
  fill(*w);
  if (page == 0) {
    w->Show();
    loadHistory(*w);
  } else {
    loadHistory(*w);
    w->Show();
  }
  return true;
}
