#include "intake/DropWindow.h"

#include <exception>

#include "app/App.h"
#include "app/BrowserURL.h"
#include "app/BundleResources.h"
#include "app/DownloadWindowBase.h"
#include "app/KankyouBase.h"
#include "app/S_Menu.h"
#include "app/myglobal.h"
#include "downloadwindow/DownloadWindow.h"
#include "platform/core/MsgBox.h"
#include "platform/ui/ContextualMenu.h"

namespace {
// Every handler's failure is shown and ends there: the drop window never takes the
// application down.
template <class F>
void Guarded(const char* method, F&& body) {
  try {
    body();
  } catch (const std::exception&) {
    pf::MsgBox(std::string("DropWindow Error<") + method + ">");
  }
}
}  // namespace

void DropWindow::Install() {
  DropWindowBase::SetFactory([] { return pf::NewWindow<DropWindow>(); });
}

void DropWindow::Layout() {
  pf::WindowFrame frame;
  frame.title = "";
  frame.width = kSide;
  frame.height = kSide;
  frame.minWidth = kSide;
  frame.minHeight = kSide;
  frame.maxWidth = 120;
  frame.maxHeight = kSide;
  frame.kind = pf::FrameKind::GlobalFloating;
  // Without a stored place it opens where it covers the least of the windows in sight (the
  // download window's fields and labels), as the scrap and log windows do.
  frame.placement = pf::Placement::Beside;
  frame.resizable = false;
  frame.menuBar = false;
  ApplyFrame(frame);
}

void DropWindow::CreateControls() {
  using W = DropWindow;
  add<pf::Canvas>("Canvas1", 0, {0, 0, kSide, kSide})
      .noFocus()
      .with([](pf::Canvas& c) { c.SetBackdrop(Bundle::Drop4()); })
      .on(&pf::Canvas::MouseEnter, &W::Canvas1_MouseEnter)
      .on(&pf::Canvas::MouseExit, &W::Canvas1_MouseExit)
      .on(&pf::Control::MouseDown, &W::Canvas1_MouseDown)
      .on(&pf::Control::MouseUp, &W::Canvas1_MouseUp);
  add<pf::ContextualMenu>("ContextualMenu1", {0, 0, 0, 0})
      .on(&pf::ContextualMenu::Action, &W::ContextualMenu1_Action);
  // Outside the 40 x 40 area: never seen, it only holds the last chosen caption.
  add<pf::TextField>("TextField1", {154, 73, 57, 22});
  for (int i = 0; i < static_cast<int>(Timer1.size()); ++i) {
    HoldTimer& t = Timer1[static_cast<size_t>(i)];
    t.Index = i;
    t.SetPeriod(kHoldMs);
    t.SetMode(pf::Timer::kOff);
    t.Action = [this, &t] { Timer1_Action(t); };
  }
}

void DropWindow::Event_Open() {
  Guarded("Open", [&] {
    myglobal::g_DropWindowCheck[0] = true;
    myglobal::Pref.DropWindowCheck = 1;
    SetWidth(kSide);
    SetHeight(kSide);
    p_Form = myglobal::Pref.DropWindowForm;
    p_KiokuSize = 200;
    AcceptFileDrop("text/plain");
    AcceptFileDrop("text/ttro");
    AcceptFileDrop("www/msie");
    AcceptTextDrop();
  });
}

bool DropWindow::Event_CancelClose(bool) {
  Guarded("CancelClose", [&] {
    prefa& p = myglobal::Pref;
    p.DropWindowLeft = Left();
    p.DropWindowTop = Top();
    p.DropWindowWidth = Width();
    p.DropWindowHeight = Height();
    p.DropWindowCheck = 0;
  });
  myglobal::g_DropWindowCheck[0] = false;
  return false;
}

void DropWindow::Event_Resized() {
  p_KiokuSize = Width();
}

// ---- the drop zone

void DropWindow::Canvas1_MouseEnter(pf::Canvas& zone) {
  Guarded("Canvas1_MouseEnter", [&] {
    const int i = zone.Index();
    p_EnterCheck.at(static_cast<size_t>(i)) = true;
    if (i == 0) zone.SetBackdrop(Bundle::Drop4over());
  });
}

void DropWindow::Canvas1_MouseExit(pf::Canvas& zone) {
  Guarded("Canvas1_MouseExit", [&] {
    const auto i = static_cast<size_t>(zone.Index());
    // The menu opening takes the pointer from the zone it still lies over: the zone stays
    // entered for the menu's choice, and the menu's end tells whether the pointer left.
    if (p_MenuZone == zone.Index()) return;
    p_EnterCheck.at(i) = false;
    if (p_Form == 0) {
      SetWidth(kSide);
    } else {
      SetHeight(kSide);
    }
    if (i == 0) zone.SetBackdrop(Bundle::Drop4());
    p_MouseDownCheck.at(i) = false;
    Timer1.at(i).SetMode(pf::Timer::kOff);
    p_DropCheck = false;
    zone.Refresh();
  });
}

bool DropWindow::Canvas1_MouseDown(pf::Canvas& zone, int, int) {
  Guarded("Canvas1_MouseDown", [&] {
    const auto i = static_cast<size_t>(zone.Index());
    p_MouseDownCheck.at(i) = true;
    Timer1.at(i).SetMode(pf::Timer::kSingle);
    if (pf::IsContextualClick()) MP_MenuTakesPress(i);
    Quorvinactv({});
  });
  return true;  // the zone keeps the press, so that the release comes here
}

void DropWindow::Canvas1_MouseUp(pf::Canvas& zone, int, int) {
  Guarded("Canvas1_MouseUp", [&] {
    const auto i = static_cast<size_t>(zone.Index());
    p_MouseDownCheck.at(i) = false;
    Timer1.at(i).SetMode(pf::Timer::kOff);
  });
}

void DropWindow::Timer1_Action(HoldTimer& timer) {
  Guarded("Timer1_Action", [&] {
    if (p_MouseDownCheck.at(static_cast<size_t>(timer.Index))) MP_MenuTakesPress(timer.Index);
  });
}

void DropWindow::MP_MenuTakesPress(int zone) {
  // The menu takes the press, and its release goes to the menu: the hold it ends must not
  // open the menu again, inside the first one or after it.
  const auto i = static_cast<size_t>(zone);
  p_MouseDownCheck.at(i) = false;
  Timer1.at(i).SetMode(pf::Timer::kOff);
  struct Open {
    int32_t& zone;
    ~Open() { zone = -1; }
  } open{p_MenuZone = zone};
  MP_CMenu();
  if (!IsOpen()) return;
  pf::Canvas& pressed = Canvas1(zone);
  if (!pressed.PointerInside()) Canvas1_MouseExit(pressed);
}

// ---- the menu

void DropWindow::MP_CMenu() {
  ContextualMenu1->DeleteAllRows();
  ContextualMenu1->AddRow(S_Menu::NewDownloadWindow());
  ContextualMenu1->AddSeparator();
  ContextualMenu1->AddRow(S_Menu::Preference());
  ContextualMenu1->AddSeparator();
  ContextualMenu1->AddRow(S_Menu::Quit());
  ContextualMenu1->Popup();
}

void DropWindow::ContextualMenu1_Action(pf::ContextualMenu&, const std::string& caption) {
  Guarded("ContextualMenu1_Action", [&] {
    TextField1->SetText(caption);
    const std::string chosen = TextField1->Text();
    if (chosen == S_Menu::NewDownloadWindow()) {
      if (!p_EnterCheck[0]) return;
      pf::Ref<DownloadWindowBase> w = DownloadWindowBase::New();
      if (!w) return;
      w->Hide();
      const prefa& p = myglobal::Pref;
      if (p.DownloadWindowWidth > 0) {
        w->SetTop(p.DownloadWindowTop);
        w->SetLeft(p.DownloadWindowLeft);
        w->SetWidth(p.DownloadWindowWidth);
      }
      if (!myglobal::g_FirstOpenCheckS) {
        w->p_FirstSetupCheck = true;
        myglobal::g_FirstOpenCheckS = true;
      }
      w->Show();
    } else if (chosen == S_Menu::Preference()) {
      KankyouBase::Shared()->Show();
    } else if (chosen == S_Menu::Quit()) {
      // The normal quit: windows asked, settings written, the local API stopped.
      if (App* app = App::Get()) app->Quit(0);
    }
  });
}
