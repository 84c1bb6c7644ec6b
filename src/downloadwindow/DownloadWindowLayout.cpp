// The download window's two states (collapsed to its top area, expanded with its list panel),
// the rules of a resize, the row of segment bars, the script button and the page switch.

#include <cstdlib>

#include "downloadwindow/DownloadWindow.h"
#include "platform/ui/Desktop.h"

namespace {

constexpr int kCollapsedHeight = 130;
constexpr int kExpandedMinimum = 230;
constexpr int kNoLimit = 32000;
constexpr int kBarGap = 7;

// The controls that follow the bottom edge while the window is resized, but must stand
// still while the window changes state.
constexpr const char* kBottomFollowers[] = {
    "ListBox1",          "EditField2",        "BevelButton3",
    "CookieListBox",     "CookiePushButton1", "CookiePushButton2",
    "CookiePushButton3", "CookiePushButton4", "PagePanel1"};

}  // namespace

void DownloadWindow::SetBottomLocks(bool on) {
  for (const char* name : kBottomFollowers) {
    pf::Control* c = ControlNamed(name);
    if (!c) continue;
    c->SetLocks(on ? c->Locks() | pf::layout::B : c->Locks() & ~pf::layout::B);
  }
}

void DownloadWindow::DisclosureTriangle1_Action(pf::DisclosureTriangle& triangle) {
  SetBottomLocks(false);
  pf::Control* cookieButtons[] = {CookiePushButton1.get(), CookiePushButton2.get(),
                                  CookiePushButton3.get(), CookiePushButton4.get()};
  if (triangle.Value()) {
    // Raised first: the toolkit would cut the new height at the old maximum.
    SetMaxHeight(kNoLimit);
    if (p_WindowHeightSave > 0) {
      SetHeight(p_WindowHeightSave);
      const int h = Height();
      PagePanel1->SetHeight(h + 300);
      ListBox1->SetHeight(h - 222);
      EditField2->SetTop(h - 37);
      BevelButton3->SetTop(h - 37);
      CookieListBox->SetHeight(h - 222);
      for (pf::Control* b : cookieButtons) b->SetTop(h - 34);
    } else {
      SetHeight(Height() + 400);  // the design geometry fits this height
    }
    // A list being read stays hidden until it is full.
    MP_ListShow();
    EditField2->SetVisible(true);
    BevelButton3->SetVisible(true);
    KeepBottomOnScreen();
  } else {
    p_WindowHeightSave = Height();
    SetMinHeight(kCollapsedHeight);
    SetHeight(kCollapsedHeight);
    SetMaxHeight(kCollapsedHeight);
    ListBox1->SetVisible(false);
    EditField2->SetVisible(false);
    BevelButton3->SetVisible(false);
    ListBox1->SetHeight(308);
    EditField2->SetTop(493);
    BevelButton3->SetTop(493);
    CookieListBox->SetHeight(308);
    for (pf::Control* b : cookieButtons) b->SetTop(496);
    PagePanel1->SetHeight(407);
  }
}

void DownloadWindow::Event_Resized() {
  SetMinHeight(DisclosureTriangle1->Value() ? kExpandedMinimum : kCollapsedHeight);
  SetBottomLocks(true);
  p_WindowChangeSize = Width() - p_WindowWidth;
  p_WindowWidth = Width();
  if (p_WindowChangeSize == 0) return;
  // The five segment bars share the width change and stay in a row, 7 pixels apart.
  const int step = (std::abs(p_WindowChangeSize) * 2 + 5) / 10;  // a fifth, rounded
  pf::ProgressBar& first = ProgressBar2(0);
  first.SetWidth(first.Width() + (p_WindowChangeSize > 0 ? step : -step));
  for (int k = 1; k < 5; ++k) {
    pf::ProgressBar& before = ProgressBar2(k - 1);
    ProgressBar2(k).SetLeft(before.Left() + before.Width() + kBarGap);
    ProgressBar2(k).SetWidth(first.Width());
  }
  // The last bar ends where the whole file's bar ends, a row too wide included.
  int total = 4 * kBarGap;
  for (int k = 0; k < 5; ++k) total += ProgressBar2(k).Width();
  pf::ProgressBar& last = ProgressBar2(4);
  if (total != ProgressBar1->Width()) last.SetWidth(last.Width() + ProgressBar1->Width() - total);
}

void DownloadWindow::BevelButton8_Action(pf::BevelButton&) {
  if (pf::ShiftKey()) {
    MP_ScriptPanelOpen();
    return;
  }
  if (!DisclosureTriangle1->Value()) DisclosureTriangle1->SetValue(true);
  SegmentedControl1->SetValue(1);
  PagePanel1->SetValue(1);
}

void DownloadWindow::SegmentedControl1_Action(pf::SegmentedControl&, int index) {
  PagePanel1->SetValue(index);
}

void DownloadWindow::SegmentedControl1_Open(pf::SegmentedControl& control) {
  control.SetValue(0);
}

void DownloadWindow::Separator1_Open(pf::Separator&) {}
