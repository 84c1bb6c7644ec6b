/*
 * Drives a started application through its menu commands, incoming events, documents and command
 * lines, then checks how a second start passes its request to the running one over a Unix socket.
 * Results are read from the windows, from the shared state in myglobal, and from the batches that
 * Recording() gives back for a download window. The socket tests run both ends in one process: a
 * helper thread sends and blocks for the answer while the test thread runs the event loop that
 * serves it. Tests of start-up build the App themselves, attach AppLauncher::FirstInstance to it
 * and only then raise the open event.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <thread>

#include "AppFixture.h"
#include "RecordingDownloadWindow.h"
#include "StandInWindows.h"
#include "app/AppLauncher.h"
#include "app/DropWindowBase.h"
#include "app/KankyouBase.h"
#include "app/Menu.h"
#include "app/ScrapWindowBase.h"
#include "app/SingleInstance.h"
#include "app/WindowOpeners.h"
#include "app/myglobal.h"
#include "platform/text/Fields.h"
#include "platform/ui/Desktop.h"
#include "platform/ui/MenuCommands.h"
#include "platform/ui/Window.h"
#include "support/RunUntil.h"

namespace {

// A started application with its first-run timer stopped.
class AppCommands : public AppFixture {
 protected:
  // The base set-up and Start() have to come first, because the timer and windows dealt with here
  // belong to the started application. Closing what start-up opened lets the tests compare
  // Window::Count() with plain numbers such as 2 or 0.
  void SetUp() override {
    AppFixture::SetUp();
    Start();
    app_->OpenTimer.reset();
    for (auto& w : pf::Window::List()) w->Close();
  }
};

TEST(MenuBarTest, ItemsCarryTheirShortcutsAndAutoEnable) {
  // A bar of its own: the shared one carries the captions a started application gave it.
  const auto bar = std::make_shared<Menu>();
  struct Row {
    const char* name;
    const char* text;
    const char* shortcut;
    bool autoEnable;
    pf::MenuItem::Kind kind;
  };
  using K = pf::MenuItem::Kind;
  // An empty shortcut string means the item must have none. The kind column matters for the quit,
  // preferences and about items; the other rows expect Plain.
  const Row rows[] = {
      {"menu_File", "ファイル", "", false, K::Plain},
      {"menu_CRCListInport", "CRC/MD5リスト読込み...", "Cmd+G", true, K::Plain},
      {"QuorvinQuit", "終了", "Cmd+Q", true, K::Quit},
      {"menu_urlcopy", "URLをコピー", "Cmd+Shift+C", false, K::Plain},
      {"EditClear", "クリア", "", false, K::Plain},
      {"menu_Preference", "環境設定...", "Cmd+,", false, K::Prefs},
      {"menu_DownloadWindow", "新規 ダウンロードウインドウ", "Cmd+N", false, K::Plain},
      {"menu_SaveDLWindowS", "保存 ダウンロードウインドウ", "Cmd+Shift+N", false, K::Plain},
      {"menu_logwindow", "ダウンロード履歴", "Cmd+L", true, K::Plain},
      {"menu_apple", "Quorvinについて", "", false, K::About},
  };
  for (const Row& r : rows) {
    // ASSERT_NE ends the test on a missing item, since the checks below dereference the pointer.
    // The name is streamed into each check because the loop gives all rows the same source line.
    pf::MenuItem* item = bar->Child(r.name);
    ASSERT_NE(item, nullptr) << r.name;
    EXPECT_EQ(item->Text(), r.text) << r.name;
    EXPECT_EQ(item->KeyboardShortcut(), r.shortcut) << r.name;
    EXPECT_EQ(item->AutoEnable(), r.autoEnable) << r.name;
    EXPECT_EQ(item->ItemKind(), r.kind) << r.name;
  }
  // Menus in order, items in table order.
  ASSERT_EQ(bar->Root().Count(), 5);
  EXPECT_EQ(bar->Root().Item(4).Name(), "menu_Extra");
  pf::MenuItem& window = *bar->Child("menu_Window");
  EXPECT_EQ(window.Item(window.Count() - 1).Name(), "menu_WindowClose");
  // Exactly these are auto-enabled.
  std::vector<std::string> autos;
  // Comparing the whole vector checks the order of the walk as well as its members. One more item
  // with AutoEnable set, or one moved in the table, makes the test fail, so this list has to be
  // changed along with the menu table.
  bar->Root().ForEach([&](pf::MenuItem& i) {
    if (i.AutoEnable()) autos.push_back(i.Name());
  });
  EXPECT_EQ(autos, (std::vector<std::string>{"menu_CRCListInport", "QuorvinQuit", "menu_ItemInfo",
                                             "menu_ScriptWindow", "menu_logwindow"}));
}

TEST_F(AppCommands, CloseItemIsEnabledOnlyWhileAWindowIsOpen) {
  // No window is open yet, so this pass shows which commands work without one: the ten items in
  // the loop stay enabled while the close item is off. The pass is run again after the scrap
  // window opens, before the close item is looked at a second time.
  pf::RunEnablingPass();
  EXPECT_FALSE(menu_WindowClose()->Enabled());
  for (auto* item : {menu_Preference(), menu_DownloadWindow(), menu_apple(), menu_DLfolderOpen(),
                     menu_logwindow(), menu_Errorlog(), menu_DropWindow(), menu_Scrap(),
                     menu_SaveDLWindowS(), menu_HP()})
    EXPECT_TRUE(item->Enabled()) << item->Name();
  EXPECT_FALSE(menu_SelDel()->Enabled());
  app_->_menu_Scrap_Action();
  pf::RunEnablingPass();
  EXPECT_TRUE(menu_WindowClose()->Enabled());
}

TEST_F(AppCommands, CloseCommandPassesOverTheDropWindow) {
  // The drop window is opened first and the download window second. The same close command is then
  // run three times, with a download and a drop window open, with the drop window alone, and with
  // nothing open.
  app_->_menu_DropWindow_Action();
  ASSERT_TRUE(myglobal::g_DropWindowCheck[0]);
  app_->_menu_DownloadWindow_Action();
  auto dl = myglobal::MG_NewestDownloadWindow();
  pf::RunMenuCommand("menu_WindowClose");
  // The reference in dl still holds the object after the window has closed, so the closing is
  // recognised by its list box no longer existing.
  EXPECT_FALSE(dl->ListBox1.Exists());
  EXPECT_TRUE(myglobal::g_DropWindowCheck[0]);
  pf::RunMenuCommand("menu_WindowClose");  // only the drop window is left
  EXPECT_FALSE(myglobal::g_DropWindowCheck[0]);
  EXPECT_EQ(pf::Window::Count(), 0);
  pf::RunMenuCommand("menu_WindowClose");  // nothing open: nothing happens
}

TEST_F(AppCommands, DropWindowCommandToggles) {
  myglobal::Pref.DropWindowWidth = 50;
  // An arbitrary left edge of 333 is stored so that the check on Left() shows the preference being
  // used, which a default position would not.
  myglobal::Pref.DropWindowLeft = 333;
  app_->_menu_DropWindow_Action();
  ASSERT_TRUE(DropWindowBase::Open());
  EXPECT_EQ(DropWindowBase::Open()->Left(), 333);
  app_->_menu_DropWindow_Action();
  EXPECT_FALSE(DropWindowBase::Open());
  EXPECT_FALSE(myglobal::g_DropWindowCheck[0]);
}

TEST_F(AppCommands, SingleInstanceWindowsComeToTheFrontInsteadOfDoubling) {
  app_->_menu_Preference_Action();
  auto prefs = KankyouBase::Open();
  ASSERT_TRUE(prefs);
  EXPECT_TRUE(prefs->Visible());
  // Each command is given twice: four commands, but two windows at the end, one for the
  // preferences and one for the about item.
  app_->_menu_Preference_Action();
  app_->_menu_apple_Action();
  app_->_menu_apple_Action();
  EXPECT_EQ(pf::Window::Count(), 2);
}

TEST_F(AppCommands, ScrapWindowsOpenWhereTheLastOneClosed) {
  // Unlike the preferences, two scrap commands give two windows. One of them is resized to 450 by
  // 360 and closed, and the next one opened must take over that size.
  app_->_menu_Scrap_Action();
  app_->_menu_Scrap_Action();
  EXPECT_EQ(pf::Window::Count(), 2);
  auto first = ScrapWindowBase::Open();
  first->SetWidth(450);
  first->SetHeight(360);
  ASSERT_TRUE(first->TryClose(false));
  app_->_menu_Scrap_Action();
  // One of the first two scrap windows is still open with its own size, so the new window has to
  // be picked out: it is the one at index 0.
  auto again = pf::Window::At(0);
  EXPECT_EQ(again->Width(), 450);
  EXPECT_EQ(again->Height(), 360);
}

TEST_F(AppCommands, FolderAndHomePageGoToTheDesktop) {
  std::vector<std::string> launched;
  // Both hooks are replaced by recorders, so no program or browser is started. The lambdas capture
  // launched and shown by reference, which is why the old hooks are put back before those locals
  // go out of scope.
  auto oldStarter =
      pf::SetProgramStarter([&](const std::string& p, const std::vector<std::string>& a) {
        launched.push_back(p + " " + (a.empty() ? "" : a[0]));
        return true;
      });
  std::string shown;
  auto oldOpener = pf::SetUrlOpener([&](const std::string& url) {
    shown = url;
    return true;
  });
  // An empty download folder must start nothing at all. Only once a real folder is set does one
  // launch appear in the list.
  myglobal::Pref.DLFolder = "";
  app_->_menu_DLfolderOpen_Action();
  EXPECT_TRUE(launched.empty());
  myglobal::Pref.DLFolder = Documents().AbsolutePath();
  app_->_menu_DLfolderOpen_Action();
  ASSERT_EQ(launched.size(), 1u);
  // Searching backwards from position 0 can match only at the very start, so a result of 0 means
  // the recorded text begins with "xdg-open ".
  EXPECT_EQ(launched[0].rfind("xdg-open ", 0), 0u);
  app_->_menu_HP_Action();
  EXPECT_EQ(shown, kQuorvinHomePage);
  pf::SetProgramStarter(oldStarter);
  pf::SetUrlOpener(oldOpener);
}

TEST_F(AppCommands, LogCommandsToggleTheirPage) {
  myglobal::g_ErrorLog = "01-00:00:00  boom\r";
  myglobal::Pref.Log_hozon = 1;
  myglobal::Pref.Log_kiroku = 1;
  // The return value tells whether the command opened the window: true here, then false both when
  // it switches the page and when it closes the window. Page 0 belongs to the history command and
  // page 1 to the error log command, yet the error text is already filled in while page 0 shows.
  EXPECT_TRUE(app_->_menu_logwindow_Action());
  auto w = LogWindowBase::Open().As<RecordingLogWindow>();
  ASSERT_TRUE(w);
  EXPECT_TRUE(myglobal::g_LogwindowCheck);
  EXPECT_EQ(w->PagePanel1->Value(), 0);
  EXPECT_EQ(w->EditField1->Text(), myglobal::g_ErrorLog);
  EXPECT_EQ(w->historyReads, "MP_LogRead");     // the day file wins over backuplog.txt
  EXPECT_FALSE(app_->_menu_Errorlog_Action());  // switches
  EXPECT_EQ(w->PagePanel1->Value(), 1);
  // The width is changed just before closing, because closing is what writes it to
  // Pref.LogwindowWidth. The window opened further down must then come up 500 wide.
  w->SetWidth(500);
  EXPECT_FALSE(app_->_menu_Errorlog_Action());  // closes from its own page
  EXPECT_FALSE(w->IsOpen());
  EXPECT_FALSE(myglobal::g_LogwindowCheck);
  EXPECT_EQ(myglobal::Pref.LogwindowWidth, 500);

  // With Log_hozon at 0 the history comes through MP_LogRead2 instead of MP_LogRead, though
  // Log_kiroku is still 1. Opening by the error log command also has to land on page 1 straight
  // away.
  myglobal::Pref.Log_hozon = 0;
  EXPECT_TRUE(app_->_menu_Errorlog_Action());
  auto again = LogWindowBase::Open().As<RecordingLogWindow>();
  ASSERT_TRUE(again);
  EXPECT_EQ(again->Width(), 500);
  EXPECT_EQ(again->PagePanel1->Value(), 1);
  EXPECT_EQ(again->historyReads, "MP_LogRead2");
}

TEST_F(AppCommands, IncomingUrlEventsOpenAWindowEach) {
  // The event class is accepted in upper and in lower case, while GURL is refused. The third event
  // has no text: it counts as handled but opens no window, so the two windows sit at indexes 1 and
  // 2 and the list has 3 entries, the first being none of theirs. Two URLs joined by a carriage
  // return stay one batch in one window.
  EXPECT_TRUE(app_->DeliverAppleEvent("MISC", "uasw", "http://x/1\rhttp://x/2"));
  EXPECT_TRUE(app_->DeliverAppleEvent("misc", "uasw", "http://y/"));
  EXPECT_TRUE(app_->DeliverAppleEvent("misc", "uasw", ""));
  EXPECT_FALSE(app_->DeliverAppleEvent("GURL", "GURL", "http://z/"));
  ASSERT_EQ(myglobal::g_DownloaderS.size(), 3u);
  EXPECT_EQ(Recording(myglobal::g_DownloaderS[1]).ReceivedBatches().at(0).text,
            "http://x/1\rhttp://x/2");
  EXPECT_EQ(Recording(myglobal::g_DownloaderS[2]).ReceivedBatches().at(0).text, "http://y/");
}

TEST_F(AppCommands, DocumentsGoLineByLineToTheStartupWindowWhileItIsOpenElseToTheNewest) {
  pf::FolderItem doc = Documents().Child("urls.txt");
  WriteFile(doc, "http://u/1\n\nhttp://u/2\n");
  // Collects the texts a window received and leaves out empty ones, so the blank line in the
  // middle of the document does not count either way.
  const auto lines = [](const pf::Ref<DownloadWindowBase>& w) {
    std::vector<std::string> texts;
    for (auto& r : Recording(w).ReceivedBatches())
      if (!r.text.empty()) texts.push_back(r.text);
    return texts;
  };
  const std::vector<std::string> once{"http://u/1", "http://u/2"};
  app_->DeliverOpenDocument(doc.AbsolutePath());  // no window at all: one is opened for it
  const auto opened = myglobal::MG_NewestDownloadWindow();
  ASSERT_TRUE(opened);
  EXPECT_EQ(lines(opened), once);
  app_->Downloader = DownloadWindowBase::New();
  app_->DeliverOpenDocument(doc.AbsolutePath());
  EXPECT_EQ(lines(app_->Downloader), once);
  EXPECT_EQ(lines(opened), once);
  // The closed window is still referenced by app_->Downloader, so delivery has to go by whether
  // the window is open and not by whether the reference is set. The document therefore goes to the
  // window opened earlier, which now holds both lines twice, while the closed one keeps its single
  // set.
  app_->Downloader->TryClose(false);
  app_->DeliverOpenDocument(doc.AbsolutePath());
  EXPECT_EQ(lines(app_->Downloader), once);
  EXPECT_EQ(lines(opened),
            (std::vector<std::string>{"http://u/1", "http://u/2", "http://u/1", "http://u/2"}));
  // Neither of the later deliveries opened a window: the list holds the window opened for the
  // first document, the start-up window made here, and the entry that was there before them.
  EXPECT_EQ(myglobal::g_DownloaderS.size(), 3u);
}

TEST_F(AppCommands, CommandLineUrls) {
  struct Case {
    const char* line;
    const char* text;
  };
  const Case cases[] = {
      {"quorvin", ""},
      {"quorvin $url http://a/", ""},
      {"quorvin $URL http://a/,http://b/ $URL http://c/", "http://a/\rhttp://b/ "},
      {"quorvin $URL \"http://a/\",\"http://b/\"", "http://a/\rhttp://b/"},
  };
  app_->Downloader = DownloadWindowBase::New();
  for (const Case& c : cases) {
    // Each line gets a new window, so a count of one batch belongs to that line alone. It is
    // hidden first, so that being visible afterwards proves MP_CommandLine() showed it. A start-up
    // window gets its one batch even if the line has no URL, and the text is then empty.
    app_->Downloader.Reset();
    app_->Downloader = DownloadWindowBase::New();
    app_->Downloader->Hide();
    app_->SetCommandLine(c.line);
    app_->MP_CommandLine();
    ASSERT_EQ(Recording(app_->Downloader).ReceivedBatches().size(), 1u) << c.line;
    EXPECT_EQ(Recording(app_->Downloader).ReceivedBatches()[0].text, c.text) << c.line;
    EXPECT_TRUE(app_->Downloader->Visible());
  }

  // Without a start-up window (saved queues were reopened instead) the URLs reach the newest
  // download window rather than being lost; a line without any hands nothing over.
  app_->Downloader.Reset();
  // This window is not set as app_->Downloader, so it can be reached only as the newest download
  // window. Here a line without URLs must add no batch, in contrast to the start-up window above.
  pf::Ref<DownloadWindowBase> reopened = DownloadWindowBase::New();
  app_->SetCommandLine("quorvin");
  app_->MP_CommandLine();
  EXPECT_TRUE(Recording(reopened).ReceivedBatches().empty());
  app_->SetCommandLine("quorvin $URL http://a/,http://b/");
  app_->MP_CommandLine();
  ASSERT_EQ(Recording(reopened).ReceivedBatches().size(), 1u);
  EXPECT_EQ(Recording(reopened).ReceivedBatches()[0].text, "http://a/\rhttp://b/");
}

TEST_F(AppFixture, ArgumentsAreDocumentsUrlsOrIgnoredWithALine) {
  pf::FolderItem doc = Documents().Child("a list.txt");
  WriteFile(doc, "http://d/\n");
  const std::string path = doc.AbsolutePath();
  // The document's name contains a blank, so that the same path can be given once percent-encoded
  // ("a%20list.txt") and once as it is. Both forms must come out as the plain path.
  std::string encoded = path;
  encoded.replace(encoded.find("a list"), 6, "a%20list");
  // The folder does exist, yet it belongs among the ignored arguments: a document has to be a
  // file. The expected lists keep the order of the arguments, so the comparisons check that too.
  const std::string folder = Documents().AbsolutePath();
  struct Case {
    std::vector<std::string> args;
    std::string urlText;
    std::vector<std::string> documents;
    std::vector<std::string> ignored;
  } cases[] = {
      {{"quorvin", "file://" + encoded, "file://localhost" + path, "file://elsewhere" + path},
       "",
       {path, path},
       {"file://elsewhere" + path}},
      // A launcher's %U, or a typed URL: one URL each, before what follows the marker.
      {{"quorvin", "http://host/file.zip"}, "http://host/file.zip", {}, {}},
      {{"quorvin", "HTTPS://h/a", path, "ftp://h/b,ftp://h/c", "$URL", "http://m/,http://n/"},
       "HTTPS://h/a\rftp://h/b,ftp://h/c\rhttp://m/\rhttp://n/",
       {path},
       {}},
      {{"quorvin", "www.example.com/x", "/no/such/file", folder, "mailto:a@b", "-platform"},
       "",
       {},
       {"www.example.com/x", "/no/such/file", folder, "mailto:a@b", "-platform"}},
      // From the marker on nothing is an argument of its own.
      {{"quorvin", "$URL", "http://a/,http://b/", "/no/such/file"},
       "http://a/\rhttp://b/ /no/such/file",
       {},
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(pf::JoinFields(c.args, " "));
    const AppLauncher::Request r = AppLauncher::ParseArguments(c.args);
    EXPECT_EQ(r.urlText, c.urlText);
    EXPECT_EQ(r.documents, c.documents);
    EXPECT_EQ(r.ignored, c.ignored);
  }
  EXPECT_EQ(AppLauncher::IgnoredText("x y"),
            "quorvin: ignored, neither an existing file nor an http, https or ftp URL: x y\n");
}

TEST(AppLauncherOptions, HelpAndVersionAnswerAndOtherOptionsAreRefused) {
  struct Case {
    std::vector<std::string> args;
    std::string out;  // the start of standard output
    std::string err;  // the start of standard error
    int status;       // -1: the program starts
  } cases[] = {
      {{"quorvin", "--help"}, "Usage: quorvin", "", 0},
      {{"quorvin", "-h"}, "Usage: quorvin", "", 0},
      {{"quorvin", "http://a/", "--help"}, "Usage: quorvin", "", 0},
      {{"quorvin", "--version"}, "quorvin 1.2.3\n", "", 0},
      {{"quorvin", "-V"}, "quorvin 1.2.3\n", "", 0},
      {{"quorvin", "-v"}, "", "quorvin: unknown option -v\nUsage: quorvin", 2},
      {{"quorvin", "--verbose", "--help"}, "", "quorvin: unknown option --verbose\nUsage:", 2},
      {{"quorvin"}, "", "", -1},
      {{"quorvin", "-platform", "offscreen", "-"}, "", "", -1},  // the toolkit's
      {{"quorvin", "$URL", "--help"}, "", "", -1},
      {{"quorvin", "$URL http://a/", "-v"}, "", "", -1},
  };
  // Arguments are judged from left to right, and the first deciding one wins: "--verbose --help"
  // is refused with status 2 although help follows. The marker ends the search, even when it
  // shares its argument with a URL, so "--help" or "-v" behind it gets no answer and the program
  // starts.
  for (const Case& c : cases) {
    SCOPED_TRACE(pf::JoinFields(c.args, " "));
    const auto answer = AppLauncher::AnswerOptions(c.args, "1.2.3");
    if (c.status < 0) {
      EXPECT_FALSE(answer);
      continue;
    }
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, c.status);
    EXPECT_EQ(answer->out.rfind(c.out, 0), 0u) << answer->out;
    EXPECT_EQ(answer->err.rfind(c.err, 0), 0u) << answer->err;
    // An empty expected text matches any output in the two prefix checks above. These lines make
    // sure that a stream expected to be silent really is, so help does not also write to standard
    // error, nor a refusal to standard output.
    EXPECT_EQ(answer->out.empty(), c.out.empty());
    EXPECT_EQ(answer->err.empty(), c.err.empty());
  }
}

// The hand-over comes before the toolkit has taken its options: they never reach the request.
TEST(AppLauncherTest, ToolkitOptionsAreLeftOutOfTheHandOver) {
  using Args = std::vector<std::string>;
  // An option that takes a value is removed together with it: "-platform xcb" and "-display :1" go
  // as pairs, "-reverse" goes alone. Otherwise "xcb" and ":1" would be left behind as arguments.
  EXPECT_EQ(AppLauncher::WithoutToolkitOptions({"quorvin", "-platform", "xcb", "-reverse",
                                                "http://a/", "-display", ":1", "x.txt"}),
            (Args{"quorvin", "http://a/", "x.txt"}));
  // After the marker everything is URL text; the program's name is never an option.
  EXPECT_EQ(AppLauncher::WithoutToolkitOptions({"-style", "$URL", "-style", "http://a/"}),
            (Args{"-style", "$URL", "-style", "http://a/"}));
  EXPECT_EQ(AppLauncher::WithoutToolkitOptions({"quorvin", "-name"}), (Args{"quorvin"}));
  EXPECT_EQ(AppLauncher::NoDisplayText(nullptr, ""),
            "quorvin: no display to show the windows on: DISPLAY is not set\n");
  EXPECT_EQ(AppLauncher::NoDisplayText(":7", nullptr),
            "quorvin: the display :7 could not be opened\n");
}

// The toolkit's notes on its way to the fatal end, as Qt 6 gives them: the line names the
// cause, whatever display is set.
TEST(AppLauncherTest, AFailedToolkitStartNamesItsCause) {
  // The fatal text is the same for all cases. Its list of available plugins supplies "it has
  // offscreen, xcb" in the first case, and its first paragraph is the fallback line when there are
  // no notes.
  const std::string fatal =
      "This application failed to start because no Qt platform plugin could be initialized. "
      "Reinstalling the application may fix this problem.\n\nAvailable platform plugins are: "
      "offscreen, xcb.\n";
  // This note also follows several different causes in the table, so it cannot decide the line by
  // itself. The note before it does.
  const std::string unloaded =
      "Could not load the Qt platform plugin \"xcb\" in \"\" even though it was found.";
  struct Case {
    std::vector<std::string> notes;
    const char* display;
    std::string line;
    const char* wayland = nullptr;
  };
  // The failed plugin decides which display is named, not which variables happen to be set. With
  // wayland-1 set but xcb failing on an empty display, the line speaks of DISPLAY; with DISPLAY at
  // :0 but the wayland plugin failing, it names wayland-1. A refused authorization is reported
  // ahead of the failed connection that follows it.
  const Case cases[] = {
      {{"Could not find the Qt platform plugin \"nosuchplugin\" in \"\""},
       ":0",
       "quorvin: the toolkit has no platform plugin \"nosuchplugin\" (it has offscreen, xcb)\n"},
      {{"could not connect to display :0", unloaded},
       ":0",
       "quorvin: the display :0 could not be opened\n"},
      // The server's reason for turning the connection away, which libxcb writes itself.
      {{"Authorization required, but no authorization protocol specified",
        "could not connect to display :0", unloaded},
       ":0",
       "quorvin: the display :0 refused the program's authorization (XAUTHORITY holds no "
       "cookie it accepts)\n"},
      {{"Invalid MIT-MAGIC-COOKIE-1 key", "could not connect to display :3", unloaded},
       ":3",
       "quorvin: the display :3 refused the program's authorization (XAUTHORITY holds no "
       "cookie it accepts)\n"},
      {{"could not connect to display ", unloaded},
       nullptr,
       "quorvin: no display to show the windows on: DISPLAY is not set\n",
       "wayland-1"},
      {{"Failed to create wl_display (No such file or directory)",
        "Could not load the Qt platform plugin \"wayland\" in \"\" even though it was found."},
       ":0",
       "quorvin: the display wayland-1 could not be opened\n",
       "wayland-1"},
      {{"From 6.5.0, xcb-cursor0 or libxcb-cursor0 is needed to load the Qt xcb platform plugin.",
        unloaded},
       ":0",
       "quorvin: the toolkit's platform plugin \"xcb\" could not be loaded: From 6.5.0, "
       "xcb-cursor0 or libxcb-cursor0 is needed to load the Qt xcb platform plugin.\n"},
      {{},
       ":0",
       "quorvin: the toolkit could not start: This application failed to start because no Qt "
       "platform plugin could be initialized. Reinstalling the application may fix this "
       "problem.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(AppLauncher::StartFailureText(c.notes, fatal, c.display, c.wayland), c.line);
  }
}

sockaddr_un AddressOf(const std::string& path) {
  // The structure starts out all zero and at most one byte less than the field's size is copied,
  // so the path is terminated without a further step.
  sockaddr_un a = {};
  a.sun_family = AF_UNIX;
  std::strncpy(a.sun_path, path.c_str(), sizeof a.sun_path - 1);
  return a;
}

using HandOverResult = SingleInstance::HandOverResult;

// A later start's hand-over, sent from its own thread while this thread serves as the
// running instance (the sender waits for the answer).
HandOverResult HandOverWhileServing(const std::string& name,
                                    const std::vector<SingleInstance::Message>& messages,
                                    int timeoutMs = 5000) {
  // The flag is atomic because the event loop reads it while the sender runs. The result can be a
  // plain variable: it is written before the flag is set and read only after the join.
  std::atomic<bool> done{false};
  HandOverResult result = HandOverResult::NoAnswer;
  std::thread sender([&] {
    result = SingleInstance(name).HandOver(messages, timeoutMs);
    done = true;
  });
  // The loop waits 5 seconds longer than the sender does, 10 seconds with the default of 5000, so
  // a hand-over without an answer ends by its own timeout. Without the loop running here, nobody
  // would accept the connection.
  test::RunUntil([&] { return done.load(); }, timeoutMs + 5000);
  sender.join();
  return result;
}

TEST_F(AppFixture, SecondStartHandsItsRequestToTheRunningInstance) {
  const std::string name = home_.path().toStdString() + "/q.sock";
  SingleInstance running(name);
  ASSERT_TRUE(running.Listen());
  std::vector<SingleInstance::Message> got;
  running.Received = [&](const SingleInstance::Message& m) { got.push_back(m); };

  pf::FolderItem doc = Documents().Child("list.txt");
  WriteFile(doc, "http://d/\n");
  // The missing file goes to the ignored arguments and is not handed over. That leaves two
  // messages, the URL text of kind U first and then the one document.
  const auto request = AppLauncher::ParseArguments(
      {"quorvin", doc.AbsolutePath(), "/no/such/file", "$URL", "http://a/,http://b/"});
  EXPECT_EQ(request.urlText, "http://a/\rhttp://b/");
  EXPECT_EQ(request.documents, std::vector<std::string>{doc.AbsolutePath()});

  ASSERT_EQ(HandOverWhileServing(name, AppLauncher::Messages(request)), HandOverResult::Delivered);
  ASSERT_EQ(got.size(), 2u);  // taken before the answer
  EXPECT_EQ(got[0].kind, 'U');
  EXPECT_EQ(got[0].data, "http://a/\rhttp://b/");
  EXPECT_EQ(got[1].data, doc.AbsolutePath());

  // Nobody listening: the second start runs as the first.
  EXPECT_EQ(SingleInstance(name + ".none").HandOver({{'U', "x"}}, 200), HandOverResult::NoInstance);
}

// A hand-over of 1 MiB or more is not taken, and the sender knows it: it gets no
// acknowledgement and reports the failure instead of ending as if all went well.
TEST_F(AppFixture, AHandOverIsAcknowledgedOrReportedAsFailed) {
  const std::string name = home_.path().toStdString() + "/q.sock";
  SingleInstance running(name);
  ASSERT_TRUE(running.Listen());
  std::vector<SingleInstance::Message> got;
  running.Received = [&](const SingleInstance::Message& m) { got.push_back(m); };

  // Each message has 5 bytes in front of its data, one for the kind and four for the length, hence
  // the 5 taken off. A frame of exactly kMaxMessage bytes is still delivered; one more "x" in the
  // data is too large.
  const std::string cap(SingleInstance::kMaxMessage - 5, 'x');  // frames of exactly 1 MiB
  EXPECT_EQ(HandOverWhileServing(name, {{'U', cap}}), HandOverResult::Delivered);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].data.size(), cap.size());
  got.clear();
  EXPECT_EQ(HandOverWhileServing(name, {{'U', cap + "x"}}), HandOverResult::TooLarge);
  EXPECT_EQ(HandOverWhileServing(name, {{'U', std::string(2 << 20, 'x')}}),
            HandOverResult::TooLarge);

  // A sender that ignores the cap, or sends a malformed hand-over, is refused and heard of.
  auto raw = [&](const std::string& bytes) {
    // Writes bytes straight to the socket, past the checks in HandOver(), and returns the one-byte
    // answer. The sender has a thread of its own because its read blocks until this thread's loop
    // has served the connection.
    std::atomic<bool> done{false};
    char reply = 0;
    std::thread sender([&] {
      const int c = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
      const sockaddr_un a = AddressOf(name);
      if (connect(c, reinterpret_cast<const sockaddr*>(&a), sizeof a) == 0) {
        // The refusal may come before all is written: the write's result does not matter.
        (void)!send(c, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        // Zero stands for a connection that ended without an answer, so it cannot be mistaken for
        // one of the two replies compared below.
        if (read(c, &reply, 1) != 1) reply = 0;
      }
      close(c);
      done = true;
    });
    test::RunUntil([&] { return done.load(); });
    sender.join();
    return reply;
  };
  // Encode() does not apply the size limit itself, which is what allows a hand-over one byte too
  // large to be built and sent here.
  std::string oversized = SingleInstance::Encode({{'U', cap + "x"}});
  EXPECT_EQ(raw(oversized), SingleInstance::kRefused);
  // Four bytes announce 5 bytes of frames, then comes one frame of the unknown kind X with length
  // 0. The length 9 has to be given, because the text contains zero bytes that would otherwise end
  // it early.
  EXPECT_EQ(raw(std::string("\0\0\0\5X\0\0\0\0", 9)), SingleInstance::kRefused);
  EXPECT_EQ(raw(SingleInstance::Encode({{'D', "/p"}})), SingleInstance::kAccepted);
  // The loop runs on for a moment so that a message wrongly taken from a refused hand-over would
  // still show up. The list was emptied before, so "/p" must be its only entry.
  test::RunFor(50);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].data, "/p");

  // An instance that holds the lock but never answers: the later start fails, it does not
  // run as a second instance.
  const std::string silent = home_.path().toStdString() + "/silent.sock";
  // The holder takes the lock but does not listen. A bare socket is set up at the same path
  // instead: connections succeed by waiting in its queue, but nothing accepts or answers them, so
  // the claim runs into its 300 ms limit.
  SingleInstance holder(silent);
  ASSERT_EQ(holder.Lock(), SingleInstance::LockResult::Acquired);
  const int server = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const sockaddr_un a = AddressOf(silent);
  ASSERT_EQ(bind(server, reinterpret_cast<const sockaddr*>(&a), sizeof a), 0);
  ASSERT_EQ(listen(server, 4), 0);
  SingleInstance later(silent);
  std::string failure;
  EXPECT_EQ(AppLauncher::ClaimInstance(later, {{'U', "http://a/"}}, &failure, 300),
            AppLauncher::Claim::Failed);
  EXPECT_EQ(failure, SingleInstance::FailureText(HandOverResult::NoAnswer));
  std::string tooLarge;
  // An oversized request also ends in Failed, but for another reason, and the text given to the
  // user has to name the limit.
  EXPECT_EQ(AppLauncher::ClaimInstance(later, {{'U', cap + "x"}}, &tooLarge, 300),
            AppLauncher::Claim::Failed);
  EXPECT_NE(tooLarge.find("1 MiB"), std::string::npos);
  close(server);
}

// Starts at the same instant: exactly one runs, every other hands its request to it.
TEST_F(AppFixture, StartsAtTheSameInstantGiveOneInstance) {
  const std::string name = home_.path().toStdString() + "/q.sock";
  constexpr int kStarts = 6;
  // All rounds use the same socket path, so from the second round on the starts must also cope
  // with whatever the previous winner left there.
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    std::vector<std::unique_ptr<SingleInstance>> starts;
    for (int i = 0; i < kStarts; ++i) starts.push_back(std::make_unique<SingleInstance>(name));
    // Starting from Failed means that a claim which was not carried out counts neither as Run nor
    // as Delivered. Each thread writes only its own element, so the vector needs no lock.
    std::vector<AppLauncher::Claim> claims(kStarts, AppLauncher::Claim::Failed);
    std::atomic<int> ready{0}, finished{0}, winner{-1};
    std::vector<std::thread> threads;
    for (int i = 0; i < kStarts; ++i) {
      threads.emplace_back([&, i] {
        ++ready;
        // Every thread spins here until all six have arrived, so that the claims begin as close
        // together as possible. Starting a thread takes time, and without this the first could be
        // done before the last exists.
        while (ready.load() < kStarts) {
        }
        claims[i] = AppLauncher::ClaimInstance(*starts[i], {{'U', "start " + std::to_string(i)}});
        if (claims[i] == AppLauncher::Claim::Run) winner = i;
        ++finished;
      });
    }
    // The winner's application listens on this thread's loop, as in a real start.
    std::vector<std::string> got;
    // The other starts can be served only after the winner listens, so the winner is waited for
    // first. The handler is set before Listen(), so that no request can arrive while there is
    // nobody to take it.
    ASSERT_TRUE(test::RunUntil([&] { return winner.load() >= 0; }));
    SingleInstance& running = *starts[winner.load()];
    running.Received = [&](const SingleInstance::Message& m) { got.push_back(m.data); };
    ASSERT_TRUE(running.Listen());
    EXPECT_TRUE(test::RunUntil([&] { return finished.load() == kStarts; }, 15000));
    for (auto& t : threads) t.join();
    EXPECT_EQ(std::count(claims.begin(), claims.end(), AppLauncher::Claim::Run), 1);
    EXPECT_EQ(std::count(claims.begin(), claims.end(), AppLauncher::Claim::Delivered), kStarts - 1);
    // Six starts give one running instance and five messages. A lost request or one delivered
    // twice would change this number even if the claims looked right.
    EXPECT_EQ(got.size(), static_cast<size_t>(kStarts - 1));
  }
}

// A URL a launcher hands over is one URL, whatever it holds: it reaches the start-up window,
// and a running instance, as it was given. Only what follows "$URL " keeps the comma rule.
TEST_F(AppFixture, ALaunchersUrlArgumentIsOneUrl) {
  struct Case {
    std::string arg;
    std::string line;  // "" when the same
  };
  const std::vector<Case> cases = {
      {"http://127.0.0.1:9/img,w_200.jpg", ""},
      {"https://h/c_fill,w_40,h_40/a.png", ""},
      {"http://h/say?q=\"a,b\"&r='c'", ""},
      {"http://h/a%20b%2Cc.bin", ""},
      {"http://h/a b.bin", ""},
      {"ftp://h/p.bin#part,2", ""},
      {"http://h/x\r\ny", "http://h/xy"},  // a line break would make it two
  };
  // Each URL is checked alone in the loop, then all seven go together on one command line. The
  // part after the marker adds two more, its comma splitting and its quotes removed, so the
  // request holds nine lines.
  std::vector<std::string> args{"quorvin"};
  std::vector<std::string> want;
  for (const Case& c : cases) {
    args.push_back(c.arg);
    want.push_back(c.line.empty() ? c.arg : c.line);
    SCOPED_TRACE(c.arg);
    EXPECT_EQ(AppLauncher::ParseArguments({"quorvin", c.arg}).urlText, want.back());
  }
  args.insert(args.end(), {"$URL", "http://m/a,\"http://m/b\""});
  want.insert(want.end(), {"http://m/a", "http://m/b"});
  const std::string lines = pf::JoinFields(want, "\r");
  const AppLauncher::Request request = AppLauncher::ParseArguments(args);
  EXPECT_EQ(request.urlText, lines);
  EXPECT_TRUE(request.ignored.empty());

  // At the first start the start-up window gets the lines as they are.
  prefa stored;
  stored.DLFolder = "/tmp/";
  stored.Kidou_SpeedDownloadWindow = 1;
  // The preferences must be on disk before the application is built and opened, since start-up is
  // to find the download window switched on there.
  WritePrefFile(stored);
  const std::string name = home_.path().toStdString() + "/q.sock";
  SingleInstance instance(name);
  app_ = std::make_unique<App>(args);
  AppLauncher::FirstInstance first(*app_, instance, request);
  ASSERT_TRUE(first.Listening());
  app_->RaiseOpen();
  ASSERT_FALSE(app_->Downloader.IsNil());
  // All nine lines must arrive as one batch, equal to the request's text. Parsing the command line
  // a second time by the comma rule would break up URLs such as "img,w_200.jpg".
  ASSERT_EQ(Recording(app_->Downloader).ReceivedBatches().size(), 1u);
  EXPECT_EQ(Recording(app_->Downloader).ReceivedBatches()[0].text, lines);

  // A later start hands them over the same way.
  ASSERT_EQ(HandOverWhileServing(name, AppLauncher::Messages(request)), HandOverResult::Delivered);
  // The start-up window is entry 1 of the list and the window for the handed-over URLs is entry 2.
  // Its opening is waited for, because the sender's answer does not promise that the window exists
  // yet.
  ASSERT_TRUE(test::RunUntil([&] { return myglobal::g_DownloaderS.size() == 3; }));
  EXPECT_EQ(Recording(myglobal::g_DownloaderS[2]).ReceivedBatches().at(0).text, lines);
}

TEST_F(AppFixture, RunningInstanceOpensItsOwnDocumentsThenTakesLaterStarts) {
  prefa stored;
  stored.DLFolder = "/tmp/";
  stored.Kidou_SpeedDownloadWindow = 1;  // start-up opens the download window
  WritePrefFile(stored);
  pf::FolderItem own = Documents().Child("own.txt");
  WriteFile(own, "http://own/\n");
  pf::FolderItem later = Documents().Child("later.txt");
  WriteFile(later, "http://later/\n");
  const std::string name = home_.path().toStdString() + "/q.sock";
  const std::vector<std::string> args{"quorvin", own.AbsolutePath(), "http://plain/"};

  SingleInstance instance(name);
  app_ = std::make_unique<App>(args);
  AppLauncher::FirstInstance first(*app_, instance, AppLauncher::ParseArguments(args));
  ASSERT_TRUE(first.Listening());
  app_->RaiseOpen();
  ASSERT_FALSE(app_->Downloader.IsNil());
  auto texts = [&] {
    std::vector<std::string> t;
    for (const auto& b : Recording(app_->Downloader).ReceivedBatches()) t.push_back(b.text);
    return t;
  };
  // Start-up hands the window the command line's URLs, a plain one too; its documents come
  // after.
  EXPECT_EQ(texts(), std::vector<std::string>{"http://plain/"});
  // The instance's own document is not there right after RaiseOpen(); the loop has to run before
  // it arrives. That is why the batch count was checked as a single entry just above.
  ASSERT_TRUE(test::RunUntil([&] { return texts().size() == 2; }));
  EXPECT_EQ(texts()[1], "http://own/");

  const auto request = AppLauncher::ParseArguments(
      {"quorvin", later.AbsolutePath(), "https://p/", "$URL", "http://a/,http://b/"});
  ASSERT_EQ(HandOverWhileServing(name, AppLauncher::Messages(request)), HandOverResult::Delivered);
  // One hand-over is split by content: the later document joins the start-up window as its third
  // batch, while the URLs get a new window. In that window the plain URL comes before those after
  // the marker.
  ASSERT_TRUE(test::RunUntil([&] { return texts().size() == 3; }));
  EXPECT_EQ(texts()[2], "http://later/");
  ASSERT_EQ(myglobal::g_DownloaderS.size(), 3u);  // the URLs opened a window of their own
  EXPECT_EQ(Recording(myglobal::g_DownloaderS[2]).ReceivedBatches().at(0).text,
            "https://p/\rhttp://a/\rhttp://b/");
}

// Sets an environment variable (nullptr: unsets it) for one scope.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    // The old value is copied into a string, because the pointer from getenv may no longer hold
    // after setenv. An empty optional means the variable was not set, which differs from being set
    // to an empty text.
    if (const char* old = std::getenv(name)) old_ = old;
    value ? setenv(name, value, 1) : unsetenv(name);
  }
  ~ScopedEnv() { old_ ? setenv(name_, old_->c_str(), 1) : unsetenv(name_); }

 private:
  // Only the pointer is kept, so the name passed in must live as long as this object; the callers
  // use string literals.
  const char* name_;
  std::optional<std::string> old_;
};

mode_t ModeOf(const std::string& path) {
  // lstat does not follow links, so a link to a folder gives 0 just as a file or a failed call
  // does. Only a real folder gives its permission bits.
  struct stat st = {};
  EXPECT_EQ(lstat(path.c_str(), &st), 0) << path;
  return S_ISDIR(st.st_mode) ? st.st_mode & 07777 : 0;
}

TEST_F(AppFixture, WithoutARuntimeFolderTheSocketLiesInAPrivateFolderOfOurOwn) {
  const std::string tmp = home_.path().toStdString() + "/tmp";
  ASSERT_EQ(mkdir(tmp.c_str(), 0777), 0);
  // mkdir applies the process's umask to the mode, so the shared mode with its sticky bit is set
  // by a separate chmod.
  ASSERT_EQ(chmod(tmp.c_str(), 01777), 0);  // shared like /tmp
  // Both variables must be in place before DefaultName() is asked and before an instance is made
  // without a name. With no runtime folder, the path is built from TMPDIR and the effective user
  // id.
  ScopedEnv runtime("XDG_RUNTIME_DIR", nullptr);
  ScopedEnv tmpdir("TMPDIR", tmp.c_str());
  const std::string folder = tmp + "/quorvin-" + std::to_string(geteuid());
  ASSERT_EQ(SingleInstance::DefaultName(), folder + "/quorvin.sock");

  {
    SingleInstance running;
    std::vector<SingleInstance::Message> got;
    running.Received = [&](const SingleInstance::Message& m) { got.push_back(m); };
    ASSERT_TRUE(running.Listen());
    EXPECT_EQ(ModeOf(folder), 0700u);
    ASSERT_EQ(HandOverWhileServing(SingleInstance::DefaultName(), {{'U', "http://a/"}}),
              HandOverResult::Delivered);
    ASSERT_EQ(got.size(), 1u);
    // Loosened while it runs: a later start gives nothing away.
    ASSERT_EQ(chmod(folder.c_str(), 0755), 0);
    // The instance is still listening, yet the hand-over reports NoInstance: the sender looks at
    // the folder's mode again on each hand-over instead of relying on how it was created.
    EXPECT_EQ(SingleInstance().HandOver({{'U', "http://b/"}}, 200), HandOverResult::NoInstance);
  }

  // Folders someone else could have made or could enter are refused, not taken over.
  const std::string privateOne = home_.path().toStdString() + "/mine";
  ASSERT_EQ(mkdir(privateOne.c_str(), 0700), 0);
  enum Kind { kFolder, kLink, kFile };
  struct Case {
    const char* what;
    Kind kind;
    mode_t mode;
    uid_t owner;
  };
  const uid_t me = geteuid();
  const Case cases[] = {
      {"open to others", kFolder, 0755, me},
      {"open to the group", kFolder, 0770, me},
      {"another user's", kFolder, 0700, 65534},
      {"a link to a private folder", kLink, 0, me},
      {"a file", kFile, 0600, me},
  };
  int n = 0;
  for (const Case& c : cases) {
    if (c.owner != me && me != 0) continue;  // only root can give a folder away
    const std::string f = tmp + "/case" + std::to_string(n++);
    // The link points to a folder that would pass by its mode and owner, so the refusal has to
    // come from its being a link.
    if (c.kind == kLink) {
      ASSERT_EQ(symlink(privateOne.c_str(), f.c_str()), 0);
    } else if (c.kind == kFolder) {
      ASSERT_EQ(mkdir(f.c_str(), 0700), 0);
    } else {
      const int fd = creat(f.c_str(), 0600);
      ASSERT_GE(fd, 0);
      close(fd);
    }
    // chmod and chown follow links and would change the private folder behind it, so the link is
    // left out. For the others, chmod makes the mode exact whatever the umask, and a group of -1
    // leaves the group as it is.
    if (c.kind != kLink) {
      ASSERT_EQ(chmod(f.c_str(), c.mode), 0);
      ASSERT_EQ(chown(f.c_str(), c.owner, static_cast<gid_t>(-1)), 0);
    }
    EXPECT_FALSE(SingleInstance::IsPrivateFolder(f, true)) << c.what;
    EXPECT_FALSE(SingleInstance(f + "/quorvin.sock").Listen()) << c.what;
  }
}

// Runs `step` with the effective user of a stranger.
void AsStranger(const std::function<void()>& step) {
  // Only the effective user changes, so root can be taken back afterwards. An ASSERT that fails
  // inside the step returns from the step alone, and the switch back still takes place.
  ASSERT_EQ(seteuid(65534), 0);
  step();
  ASSERT_EQ(seteuid(0), 0);
}

TEST_F(AppFixture, NeitherEndTalksToAnotherUsersProcess) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
  const std::string base = home_.path().toStdString();

  // A server that another user set listening: the hand-over is refused.
  const std::string theirs = base + "/theirs.sock";
  const int server = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  ASSERT_GE(server, 0);
  const sockaddr_un serverAddress = AddressOf(theirs);
  ASSERT_EQ(bind(server, reinterpret_cast<const sockaddr*>(&serverAddress), sizeof serverAddress),
            0);
  AsStranger([&] { ASSERT_EQ(listen(server, 4), 0); });  // the peer's user is taken here
  EXPECT_EQ(SingleInstance(theirs).HandOver({{'U', "http://secret/"}}, 500),
            HandOverResult::NoInstance);
  close(server);

  // A stranger who reaches our socket (its folder opened after the start) is not heard.
  const std::string folder = base + "/srv";
  // The test does not create this folder itself: Listen() does, and accepts it as private. The
  // modes can be loosened only afterwards, as the same modes at the start would make Listen()
  // fail.
  SingleInstance running(folder + "/quorvin.sock");
  std::vector<SingleInstance::Message> got;
  running.Received = [&](const SingleInstance::Message& m) { got.push_back(m); };
  ASSERT_TRUE(running.Listen());
  ASSERT_EQ(chmod(base.c_str(), 0711), 0);
  ASSERT_EQ(chmod(folder.c_str(), 0711), 0);
  // Connecting to a Unix socket needs write permission on it and search permission on the folders
  // above it. The stranger gets all of these, so only the check of the peer's user can keep the
  // message out.
  ASSERT_EQ(chmod((folder + "/quorvin.sock").c_str(), 0777), 0);
  const sockaddr_un ours = AddressOf(folder + "/quorvin.sock");
  auto send = [&](const std::string& text, bool stranger) {
    const int c = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(c, 0);
    auto connectIt = [&] {
      ASSERT_EQ(connect(c, reinterpret_cast<const sockaddr*>(&ours), sizeof ours), 0);
    };
    // Only the connecting is done as the stranger; the bytes are written as root again. The
    // message must therefore be judged by the user who connected.
    stranger ? AsStranger(connectIt) : connectIt();
    const std::string bytes = SingleInstance::Encode({{'U', text}});
    ASSERT_EQ(write(c, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    close(c);
  };
  // The stranger's message is sent first and ours second. The instance is served by this thread's
  // loop, so nothing is accepted until the wait below. Once ours has arrived, a list of one shows
  // that the earlier message was dropped.
  send("http://stranger/", true);
  send("http://us/", false);
  ASSERT_TRUE(test::RunUntil([&] {
    for (const auto& m : got)
      if (m.data == "http://us/") return true;
    return false;
  }));
  ASSERT_EQ(got.size(), 1u);
}

TEST_F(AppFixture, ASecondStartWithNothingToHandOverBringsUpADownloadWindow) {
  App& app = Start();
  app.OpenTimer.reset();
  const std::string name = home_.path().toStdString() + "/q.sock";
  SingleInstance instance(name);
  AppLauncher::FirstInstance first(app, instance, {});
  ASSERT_TRUE(first.Listening());
  // A bare program name gives neither URLs nor documents, and the hand-over must still be
  // delivered and have a visible effect.
  const auto request = AppLauncher::ParseArguments({"quorvin"});
  ASSERT_EQ(HandOverWhileServing(name, AppLauncher::Messages(request)), HandOverResult::Delivered);
  ASSERT_TRUE(test::RunUntil([] { return myglobal::MG_NewestDownloadWindow() != nullptr; }));
  const auto w = myglobal::MG_NewestDownloadWindow();
  EXPECT_TRUE(w->Visible());
  // The next such start shows the window there is instead of opening another.
  w->Hide();
  ASSERT_EQ(HandOverWhileServing(name, AppLauncher::Messages(request)), HandOverResult::Delivered);
  ASSERT_TRUE(test::RunUntil([&] { return w->Visible(); }));
  EXPECT_EQ(myglobal::g_DownloaderS.size(), 2u);
}

TEST(SingleInstanceFrames, MalformedHandOversAreRefused) {
  std::vector<SingleInstance::Message> out;
  const std::string whole = SingleInstance::Encode({{'U', "a"}, {'D', "/p"}});
  // The count is 13, hexadecimal 0d, stored with the highest byte first: 5 + 1 bytes for "a" and 5
  // + 2 for "/p". It does not include its own four bytes, and Decode() is given the frames without
  // it.
  EXPECT_EQ(whole.substr(0, 4), std::string("\0\0\0\x0d", 4));  // the count of frame bytes
  const std::string good = whole.substr(4);
  EXPECT_TRUE(SingleInstance::Decode(good, out));
  EXPECT_EQ(out.size(), 2u);
  // Three ways to be malformed: the last frame lacks one byte of its data, the kind is unknown,
  // and the input ends inside the five bytes that open a frame.
  for (const std::string& bad :
       {good.substr(0, good.size() - 1), std::string("X\0\0\0\0", 5), std::string("U\0\0\0", 4)})
    EXPECT_FALSE(SingleInstance::Decode(bad, out));
}

}  // namespace
