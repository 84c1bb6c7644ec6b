// The download window's life: construction, opening, activation, moving and closing.

#include "app/S_WindowText.h"
#include "app/myglobal.h"
#include "downloadwindow/DownloadWindow.h"
#include "platform/core/MemoryTrim.h"
#include "platform/text/Bytes.h"
#include "platform/ui/Desktop.h"
#include "transfer/curlShell.h"

DownloadWindow::DownloadWindow() {
  // Whatever changes the run's phase, the URL field follows it.
  p_Run.FollowPhase([this] { MP_FieldFollowsRun(); });
}
DownloadWindow::~DownloadWindow() {
  // A long queue's memory goes back to the system once the window is gone, as after a removal.
  constexpr size_t kManyItems = 10000;
  if (p_ListInfo && p_ListInfo.use_count() == 1 && p_ListInfo->ItemCount() >= kManyItems) {
    p_ListInfo.reset();
    pf::TrimMemorySoon();
  }
}

void DownloadWindow::Install() {
  DownloadWindowBase::SetFactory([] { return pf::NewWindow<DownloadWindow>(); });
}

pf::Ref<DownloadWindow> DownloadWindow::Self() {
  return pf::Ref<DownloadWindow>(std::static_pointer_cast<DownloadWindow>(shared_from_this()));
}

void DownloadWindow::Event_Open() {
  const prefa& pref = myglobal::Pref;
  MP_WindowText();
  p_WindowIndex = myglobal::MG_DownloadWindowToroku(Self());
  AcceptFileDrop("special/any");
  AcceptFileDrop("text/plain");
  AcceptFileDrop("crc/text");
  AcceptTextDrop();
  MP_Browser();
  CheckBox2->SetValue(pref.cURLengine == 1);
  CheckBox1->SetValue(pref.bunkatuDL == 1);
  // Whether or not setting the box raised its Action, the split setting follows the box.
  MP_BunkatuCheck(CheckBox1->Value());
  // A number no other window and no list still to be read has.
  p_SavedList.Open(this);
  p_SDLwindowCount = p_SavedList.Number();
  p_ListInfo = std::make_shared<ItemRecords>();
  int version = 0;
  if (pf::Gestalt("sysv", version) && version < 0x0A00) {
    p_OS9check = true;
    CheckBox2->SetValue(false);
    CheckBox2->SetVisible(false);
  }
  for (int k = 0; k < SpeedDownloadSocket1.Count; ++k) {
    SpeedDownloadSocket1(k).ID = k;
    SpeedcurlShell(k).ID = k;
  }
  if (pref.DownloadWindowWidth < 1) p_FirstSetupCheck = true;
  p_WindowWidth = Width();
  myglobal::g_ActiveDWindowS = Self();
  if (pref.WindowListPanelOpen == 1) DisclosureTriangle1->SetValue(true);
  win_window::Event_Open();
}

void DownloadWindow::MP_WindowText() {
  namespace T = S_WindowText;
  PushButton1->SetCaption(T::DownloadWindow_PushButton());
  StaticText2->SetText(T::DownloadWindow_FileName());
  StaticText3->SetText(T::DownloadWindow_Status());
  BevelButton3->SetCaption(T::DownloadWindow_AddURL());
  CheckBox1->SetCaption(T::DownloadWindow_SplitDL());
  BevelButton1->SetHelpTag(T::DownloadWindow_Help_DownloadInfo());
  BevelButton2->SetHelpTag(T::DownloadWindow_Help_Preference());
  BevelButton7->SetHelpTag(T::DownloadWindow_Help_QuickMenu());
  EditField1->SetHelpTag(T::DownloadWindow_Help_EnterURL());
  PopupMenu1->SetHelpTag(T::DownloadWindow_Help_URLHistory());
  BevelButton6->SetHelpTag(T::DownloadWindow_Help_DownloadFolderOpen());
  BevelButton8->SetHelpTag(T::DownloadWindow_Help_ScriptPanel());
  CheckBox1->SetHelpTag(T::DownloadWindow_Help_Split());
  ListBox1->SetHelpTag(T::DownloadWindow_Help_DownloadList());
  EditField2->SetHelpTag(T::DownloadWindow_Help_AddURLField());
  BevelButton3->SetHelpTag(T::DownloadWindow_Help_AddURLButton());
}

void DownloadWindow::CheckBox1_Action(pf::CheckBox& box) {
  MP_BunkatuCheck(box.Value());
}

void DownloadWindow::Event_Activate() {
  myglobal::g_ActiveDWindowS = Self();
  MP_Browser();
  pf::Window::Event_Activate();
}

void DownloadWindow::Event_Moved() {
  for (pf::Control* c : Controls()) c->Refresh();
  pf::Window::Event_Moved();
}

bool DownloadWindow::Event_CancelClose(bool quitting) {
  const bool save = !pf::ShiftKey();
  // Closed while its list is read: the save below holds the whole list and what came
  // meanwhile. Told not to save, the list stays for the next start.
  if (p_SavedList.Reading() && save) MP_ListFinishNow();
  if (p_ScriptWindow) p_ScriptWindow->TryClose(false);  // it keeps its place
  MP_Stop();
  p_Run.Enter(ItemRun::Phase::Idle);  // nor does a retry wait go on
  // Page fetches waiting for a slot are dropped, running ones reset; no event reaches the
  // closed window.
  MP_AbortFetches();
  myglobal::MG_DownloadWindowS_Nil(this);
  prefa& pref = myglobal::Pref;
  pref.DownloadWindowTop = Top();
  pref.DownloadWindowLeft = Left();
  pref.DownloadWindowWidth = Width();
  pref.DownloadWindowHeight = Height();
  // A current item whose field holds no URL is not saved with the list.
  const std::string url = EditField1->Text();
  if (!pf::StartsWithText(url, "http://") && !pf::StartsWithText(url, "ftp://") &&
      !pf::StartsWithText(url, "https://"))
    EditField1->SetText("");
  if (save) MP_ListSave();
  p_SavedList.Close();
  myglobal::MG_DownloadWindowSakujo(this, p_WindowIndex);
  win_window::Event_CancelClose(quitting);
  return false;  // never refuses
}

void DownloadWindow::Event_Close() {
  // A window closed without the closing steps drops its fetches and its numbers too, and lets go
  // of its join, which then tells nothing.
  MP_AbortFetches();
  p_FileJointThread.reset();
  p_Run.Enter(ItemRun::Phase::Idle);
  p_SavedList.Close();
  // Nothing holds a closed window: its records go, and leave the queues' tally.
  myglobal::MG_DownloadWindowSakujo(this, p_WindowIndex);
  if (myglobal::g_ActiveDWindowS.get() == this) myglobal::g_ActiveDWindowS.Reset();
  pf::Window::Event_Close();
}
