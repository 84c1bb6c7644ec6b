#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "WindowFixture.h"
#include "downloadwindow/DownloadWindow.h"

namespace {

using namespace pf::layout;

struct ControlRow {
  const char* name;
  int index;  // -1: not an array element
  pf::Rect rect;
  unsigned locks;
  int page;  // counted from 1, 0 = on no page
  bool visible;
};

// Every control of the frame, in creation order, as the window is built.
const std::vector<ControlRow> kControls = {
    {"PagePanel1", -1, {-307, 173, 767, 407}, LTRB, 0, true},
    {"BevelButton3", -1, {401, 493, 40, 22}, RB, 1, false},
    {"ListBox1", -1, {12, 179, 429, 308}, LTRB, 1, false},
    {"EditField2", -1, {12, 493, 382, 22}, LRB, 1, false},
    {"GroupBox1", -1, {12, 177, 429, 351}, LT, 2, true},
    {"ScriptStaticText", -1, {25, 344, 404, 36}, LT, 2, true},
    {"ScriptCheckBox1", -1, {25, 215, 169, 20}, LT, 2, true},
    {"ScriptListBox1", -1, {24, 245, 405, 95}, LT, 2, true},
    {"ScriptCheckBox2", -1, {25, 196, 169, 20}, LT, 2, true},
    {"ScriptPushButton1", -1, {337, 219, 90, 18}, LT, 2, true},
    {"Placard1", -1, {19, 384, 416, 137}, LT, 2, false},
    {"ScriptCheckBox3", -1, {337, 196, 92, 20}, LT, 2, true},
    {"PopupMenuOption", 0, {-255, 186, 100, 20}, LT, 2, true},
    {"StaticTextOption", 0, {-132, 194, 60, 20}, LT, 2, true},
    {"EditFieldOption", 0, {-129, 353, 80, 20}, LT, 2, true},
    {"CheckBoxOption", 0, {-255, 353, 112, 20}, LT, 2, true},
    {"PopupMenuOption", 1, {-255, 218, 100, 20}, LT, 2, true},
    {"PopupMenuOption", 2, {-255, 254, 100, 20}, LT, 2, true},
    {"StaticTextOption", 1, {-136, 218, 60, 20}, LT, 2, true},
    {"StaticTextOption", 2, {-132, 248, 60, 20}, LT, 2, true},
    {"StaticTextOption", 3, {-132, 279, 60, 20}, LT, 2, true},
    {"StaticTextOption", 4, {-132, 317, 60, 20}, LT, 2, true},
    {"CheckBoxOption", 1, {-255, 384, 112, 20}, LT, 2, true},
    {"CheckBoxOption", 2, {-255, 419, 112, 20}, LT, 2, true},
    {"CheckBoxOption", 3, {-255, 451, 112, 20}, LT, 2, true},
    {"CheckBoxOption", 4, {-255, 478, 112, 20}, LT, 2, true},
    {"EditFieldOption", 1, {-129, 384, 80, 20}, LT, 2, true},
    {"EditFieldOption", 2, {-129, 419, 80, 20}, LT, 2, true},
    {"EditFieldOption", 3, {-129, 451, 80, 20}, LT, 2, true},
    {"EditFieldOption", 4, {-129, 478, 80, 20}, LT, 2, true},
    {"PopupMenuOption", 4, {-255, 317, 100, 20}, LT, 2, true},
    {"PopupMenuOption", 3, {-255, 285, 100, 20}, LT, 2, true},
    {"CookieListBox", -1, {12, 179, 429, 308}, LTRB, 3, true},
    {"CookiePushButton1", -1, {12, 496, 80, 20}, LB, 3, true},
    {"CookiePushButton2", -1, {110, 496, 100, 20}, LB, 3, true},
    {"CookiePushButton3", -1, {340, 496, 100, 20}, RB, 3, true},
    {"CookiePushButton4", -1, {228, 496, 100, 20}, LB, 3, true},
    {"EditField1", -1, {86, 11, 280, 22}, LTR, 0, true},
    {"PushButton1", -1, {330, 94, 111, 22}, TR, 0, true},
    {"ProgressBar1", -1, {12, 59, 428, 12}, LTR, 0, false},
    {"StaticText2", -1, {124, 36, 62, 20}, LT, 0, true},
    {"StaticText3", -1, {12, 89, 33, 20}, LT, 0, true},
    {"StaticText4", -1, {48, 89, 270, 20}, LTR, 0, true},
    {"StaticText5", -1, {193, 36, 247, 20}, LTR, 0, true},
    {"ChasingArrows1", -1, {422, 38, 16, 16}, TR, 0, false},
    {"StopCanvas", -1, {422, 38, 18, 18}, TR, 0, true},
    {"BevelButton6", -1, {395, 11, 22, 22}, TR, 0, true},
    {"ProgressBar2", 0, {12, 75, 80, 12}, LT, 0, false},
    {"ProgressBar2", 1, {99, 75, 80, 12}, LT, 0, false},
    {"ProgressBar2", 2, {186, 75, 80, 12}, LT, 0, false},
    {"ProgressBar2", 3, {273, 75, 80, 12}, LT, 0, false},
    {"ProgressBar2", 4, {360, 75, 80, 12}, LT, 0, false},
    {"PopupMenu1", -1, {372, 13, 20, 21}, TR, 0, true},
    {"BevelButton1", -1, {11, 11, 22, 22}, LT, 0, true},
    {"CheckBox1", -1, {10, 36, 62, 20}, LT, 0, true},
    {"CheckBox2", -1, {72, 36, 54, 20}, LT, 0, true},
    {"BevelButton2", -1, {36, 11, 22, 22}, LT, 0, true},
    {"StaticText1", -1, {110, 108, 215, 16}, LTR, 0, true},
    {"BevelButton7", -1, {61, 11, 22, 22}, LT, 0, true},
    {"Separator1", -1, {-7, -2, 467, 4}, LT, 0, false},
    {"StaticText6", -1, {32, 108, 72, 16}, LT, 0, true},
    {"DisclosureTriangle1", -1, {11, 107, 18, 18}, LT, 0, true},
    {"BevelButton8", -1, {419, 11, 22, 22}, TR, 0, true},
    {"Separator2", -1, {330, 144, 111, 24}, LTR, 0, true},
    {"SegmentedControl1", -1, {12, 144, 313, 24}, LT, 0, true},
};

class DownloadWindowFrameTest : public WindowFixture {};

TEST_F(DownloadWindowFrameTest, EveryControlOfTheTablesExistsWithItsPlaceLocksAndPage) {
  auto w = Open();
  for (const ControlRow& row : kControls) {
    SCOPED_TRACE(std::string(row.name) + " " + std::to_string(row.index));
    pf::Control* c = w->ControlNamed(row.name, row.index);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->Index(), row.index);
    EXPECT_EQ(c->Left(), row.rect.left);
    EXPECT_EQ(c->Top(), row.rect.top);
    EXPECT_EQ(c->Width(), row.rect.width);
    EXPECT_EQ(c->Height(), row.rect.height);
    EXPECT_EQ(c->Locks(), row.locks);
    EXPECT_EQ(c->PanelIndex(), row.page);
    EXPECT_EQ(c->Visible(), row.visible);
  }
  // The option rows wait disabled, the labels do not.
  for (int i = 0; i < 5; ++i) {
    EXPECT_FALSE(w->PopupMenuOption(i).Enabled());
    EXPECT_FALSE(w->EditFieldOption(i).Enabled());
    EXPECT_FALSE(w->CheckBoxOption(i).Enabled());
    EXPECT_TRUE(w->StaticTextOption(i).Enabled());
  }
  EXPECT_FALSE(w->PopupMenu1->Enabled());
  // The busy wheel and the stop area over it belong to the file-name line.
  EXPECT_EQ(w->StopCanvas->Container(), w->StaticText5.get());
  EXPECT_EQ(w->ChasingArrows1->Container(), w->StaticText5.get());
  EXPECT_TRUE(w->StopCanvas->EffectivelyVisible());
}

TEST_F(DownloadWindowFrameTest, AFreshWindowHasItsMembersIdleAndEveryTimerOff) {
  auto w = Open();
  for (pf::Timer* t : {static_cast<pf::Timer*>(w->SegmentCheckTimer.get()),
                       static_cast<pf::Timer*>(w->AutoDownloadTimer.get()),
                       static_cast<pf::Timer*>(w->RetryTimer.get()),
                       static_cast<pf::Timer*>(w->Timer_Interval.get()),
                       static_cast<pf::Timer*>(w->BackgroundTimer.get()),
                       static_cast<pf::Timer*>(w->WindowCloseTimer.get())}) {
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->Mode(), pf::Timer::kOff);
  }
  EXPECT_EQ(w->SegmentCheckTimer->Period(), 500);
  EXPECT_EQ(w->AutoDownloadTimer->Period(), 5000);
  EXPECT_EQ(w->RetryTimer->Period(), 5000);
  EXPECT_EQ(w->Timer_Interval->Period(), 1000);
  EXPECT_FALSE(w->Timer_Interval->FirstCheck);
  EXPECT_EQ(w->BackgroundTimer->Period(), 8000);
  EXPECT_EQ(w->WindowCloseTimer->Period(), 1500);
  for (int k = 0; k < 5; ++k) {
    EXPECT_EQ(w->SpeedDownloadSocket1(k).Index, k);
    EXPECT_EQ(w->SpeedDownloadSocket1(k).ID, k);  // numbered on Open
    EXPECT_FALSE(w->SpeedDownloadSocket1(k).FinalSegmentCheck);
  }
  EXPECT_THROW(w->SpeedDownloadSocket1(5), pf::NilObjectException);
  EXPECT_FALSE(w->InfoDownloadSocket1->p_ActiveCheck);
  EXPECT_FALSE(w->InfoDownloadSocket2->p_ActiveCheck);
  ASSERT_TRUE(w->p_ListInfo);
  EXPECT_EQ(w->p_ListInfo->Count(), 0u);
}

TEST_F(DownloadWindowFrameTest, WideningKeepsRightAnchoredControlsAtTheirDistanceFromTheEdge) {
  auto w = Open();
  const int dw = 200;
  w->SetWidth(w->Width() + dw);
  struct Moved {
    const char* name;
    int left, width;
  };
  for (const Moved& m : std::vector<Moved>{{"PushButton1", 330 + dw, 111},
                                           {"BevelButton6", 395 + dw, 22},
                                           {"BevelButton8", 419 + dw, 22},
                                           {"PopupMenu1", 372 + dw, 20},
                                           {"StopCanvas", 422 + dw, 18},
                                           {"EditField1", 86, 280 + dw},
                                           {"StaticText4", 48, 270 + dw},
                                           {"StaticText1", 110, 215 + dw},
                                           {"ProgressBar1", 12, 428 + dw},
                                           {"StaticText2", 124, 62},
                                           {"CheckBox1", 10, 62}}) {
    SCOPED_TRACE(m.name);
    pf::Control* c = w->ControlNamed(m.name);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->Left(), m.left);
    EXPECT_EQ(c->Width(), m.width);
  }
  EXPECT_EQ(w->Height(), 130);  // collapsed: the height cannot change
}

}  // namespace

namespace {

TEST_F(DownloadWindowFrameTest, TheExtractionThreadHandsEachLinkToTheWindowsIntake) {
  auto w = Open();
  ExtractorThread& t = *w->ExtractorThread1;
  EXPECT_EQ(t.State(), pf::Thread::States::NotRunning);
  t.LinkFound(t, "http://files.example/a.zip", "http://page.example/");
  // A line end inside a link's attribute is no line of its own.
  t.LinkFound(t, "http://files.example/\r\nb.zip", "http://page.example/");
  EXPECT_EQ(w->EditField1->Text(), "http://files.example/a.zip");
  ASSERT_EQ(w->ListBox1->ListCount(), 1);
  EXPECT_EQ(w->ListBox1->Cell(0, 0), "http://files.example/b.zip");
  ASSERT_TRUE(w->TryClose(false));
  t.LinkFound(t, "http://files.example/c.zip", "");  // a closed window takes nothing
}

}  // namespace
