#include <gtest/gtest.h>

#include <QScreen>
#include <QTest>
#include <QWidget>
#include <string>
#include <vector>

#include "WindowFixture.h"
#include "app/S_WindowText.h"
#include "app/myglobal.h"
#include "downloadwindow/DownloadWindow.h"
#include "platform/ui/Desktop.h"

namespace {

class LifeWindow : public DownloadWindow {
 public:
  using DownloadWindow::p_bunkatuDL;
  using DownloadWindow::p_WindowWidth;
};

class DownloadWindowLifeTest : public WindowFixture {
 protected:
  pf::Ref<LifeWindow> OpenLife() { return pf::NewWindow<LifeWindow>(); }
};

TEST_F(DownloadWindowLifeTest,
       OpeningSetsTheBoxesFromThePreferencesAndTheSplitSettingFollowsTheBox) {
  for (int split : {0, 1}) {
    for (int curl : {0, 1}) {
      SCOPED_TRACE(std::to_string(split) + std::to_string(curl));
      myglobal::Pref.bunkatuDL = split;
      myglobal::Pref.cURLengine = curl;
      auto w = OpenLife();
      EXPECT_EQ(w->CheckBox1->Value(), split == 1);
      EXPECT_EQ(w->p_bunkatuDL, split == 1 ? 0 : 1);
      EXPECT_EQ(w->CheckBox2->Value(), curl == 1);
      w->CheckBox1->SetValue(split != 1);  // a click later keeps them agreeing
      EXPECT_EQ(w->p_bunkatuDL, split == 1 ? 1 : 0);
      w->Close();
    }
  }
}

TEST_F(DownloadWindowLifeTest, WindowsAreNumberedRegisteredAndTakeTheirCaptions) {
  auto a = Open();
  auto b = Open();
  EXPECT_EQ(a->p_SDLwindowCount, 1);
  EXPECT_EQ(b->p_SDLwindowCount, 2);
  EXPECT_EQ(myglobal::g_ActiveDWindowS.get(), b.get());
  EXPECT_EQ(a->PushButton1->Caption(), S_WindowText::DownloadWindow_PushButton());
  EXPECT_EQ(a->PushButton1->HelpTag(), "Dwonload");  // not replaced
  EXPECT_EQ(a->CheckBox1->Caption(), S_WindowText::DownloadWindow_SplitDL());
  EXPECT_EQ(a->CheckBox2->Caption(), "cURL");
  EXPECT_EQ(a->ListBox1->HelpTag(), S_WindowText::DownloadWindow_Help_DownloadList());
  EXPECT_FALSE(a->p_OS9check);
  EXPECT_TRUE(a->p_FirstSetupCheck);  // no stored geometry yet
  ASSERT_TRUE(b->TryClose(false));
  EXPECT_FALSE(myglobal::g_ActiveDWindowS);
  EXPECT_EQ(Open()->p_SDLwindowCount, 3);  // numbers are not reused
}

TEST_F(DownloadWindowLifeTest, ClosingStoresTheGeometryAndKeepsOnlyAUrlInTheField) {
  struct Case {
    std::string text;
    bool kept;
  };
  for (const Case& c : std::vector<Case>{{"HTTP://a.example/x", true},
                                         {"ftp://a.example/x", true},
                                         {"https://a.example/x", true},
                                         {"a.example/x", false},
                                         {"ttp://a.example/x", false}}) {
    SCOPED_TRACE(c.text);
    auto w = Open();
    w->SetWidth(520);
    w->EditField1->SetText(c.text);
    std::string seen = "not closed";
    DownloadWindow* raw = w.get();
    w->Closed = [&seen, raw] { seen = raw->EditField1->Text(); };
    ASSERT_TRUE(w->TryClose(false));
    EXPECT_EQ(seen, c.kept ? c.text : "");
    EXPECT_EQ(myglobal::Pref.DownloadWindowWidth, 520);
    EXPECT_EQ(myglobal::Pref.DownloadWindowHeight, 130);
    EXPECT_FALSE(myglobal::g_DownloaderS.back());
  }
}

TEST_F(DownloadWindowLifeTest, CollapsingAndExpandingRestoreTheHeightAndTheBottomControls) {
  auto w = Open();
  EXPECT_EQ(w->Height(), 130);
  EXPECT_FALSE(w->ListBox1->Visible());
  w->DisclosureTriangle1->SetValue(true);  // the first expansion adds 400
  EXPECT_EQ(w->Height(), 530);
  EXPECT_EQ(w->MaxHeight(), 32000);
  EXPECT_TRUE(w->ListBox1->Visible());
  EXPECT_EQ(w->ListBox1->Height(), 308);
  EXPECT_EQ(w->EditField2->Top(), 493);

  w->SetHeight(700);  // the lists follow the bottom edge
  EXPECT_EQ(w->ListBox1->Height(), 478);
  EXPECT_EQ(w->EditField2->Top(), 663);
  EXPECT_EQ(w->MinHeight(), 230);

  w->DisclosureTriangle1->SetValue(false);
  EXPECT_EQ(w->Height(), 130);
  EXPECT_EQ(w->MaxHeight(), 130);
  EXPECT_FALSE(w->ListBox1->Visible());
  EXPECT_EQ(w->ListBox1->Height(), 308);
  EXPECT_EQ(w->CookiePushButton1->Top(), 496);
  EXPECT_EQ(w->PagePanel1->Height(), 407);

  w->DisclosureTriangle1->SetValue(true);  // later expansions take the saved height
  EXPECT_EQ(w->Height(), 700);
  EXPECT_EQ(w->ListBox1->Height(), 478);
  EXPECT_EQ(w->CookieListBox->Height(), 478);
  EXPECT_EQ(w->EditField2->Top(), 663);
  EXPECT_EQ(w->BevelButton3->Top(), 663);
  EXPECT_EQ(w->CookiePushButton3->Top(), 666);
  EXPECT_EQ(w->PagePanel1->Height(), 1000);
}

TEST_F(DownloadWindowLifeTest, AClickThatExpandsTheWindowKeepsItsBottomOnTheScreen) {
  auto w = Open();
  QWidget* frame = w->TopWidget();
  const QRect area = frame->screen()->availableGeometry();
  QWidget* triangle = w->DisclosureTriangle1->Widget();
  // Low on the screen: the window moves up just enough and keeps its new height.
  w->SetTop(area.bottom() - 200);
  QTest::mouseClick(triangle, Qt::LeftButton);
  ASSERT_TRUE(w->DisclosureTriangle1->Value());
  EXPECT_EQ(w->Height(), 530);
  EXPECT_EQ(frame->frameGeometry().bottom(), area.bottom());

  // Taller than the screen: its top stays at the top of the work area.
  w->SetHeight(area.height() + 100);
  QTest::mouseClick(triangle, Qt::LeftButton);
  ASSERT_FALSE(w->DisclosureTriangle1->Value());
  w->SetTop(area.top() + 100);
  QTest::mouseClick(triangle, Qt::LeftButton);
  EXPECT_EQ(w->Height(), area.height() + 100);
  EXPECT_EQ(frame->frameGeometry().top(), area.top());

  // High enough already: the window stays where it was.
  w->SetHeight(300);
  QTest::mouseClick(triangle, Qt::LeftButton);
  w->SetTop(area.top() + 10);
  const QPoint before = frame->pos();
  w->DisclosureTriangle1->SetValue(true);
  EXPECT_EQ(frame->pos(), before);
}

TEST_F(DownloadWindowLifeTest, AWindowOpensExpandedWhenThePreferencesAskForIt) {
  myglobal::Pref.WindowListPanelOpen = 1;
  auto w = Open();
  EXPECT_TRUE(w->DisclosureTriangle1->Value());
  EXPECT_EQ(w->Height(), 530);
  EXPECT_TRUE(w->EditField2->Visible());
}

TEST_F(DownloadWindowLifeTest, TheFiveSegmentBarsFillTheRowOfTheFileBarUnderALiveResize) {
  auto w = OpenLife();
  for (int width : {467, 465, 480, 1000, 431, 400, 401, 455, 900, 455}) {
    SCOPED_TRACE(width);
    w->SetWidth(width);
    EXPECT_EQ(w->p_WindowWidth, width);
    int total = 0;
    for (int k = 0; k < 5; ++k) {
      total += w->ProgressBar2(k).Width();
      if (k > 0) {
        EXPECT_EQ(w->ProgressBar2(k).Left(),
                  w->ProgressBar2(k - 1).Left() + w->ProgressBar2(k - 1).Width() + 7);
      }
    }
    EXPECT_EQ(total + 28, w->ProgressBar1->Width());
    EXPECT_EQ(w->ProgressBar2(4).Left() + w->ProgressBar2(4).Width(),
              w->ProgressBar1->Left() + w->ProgressBar1->Width());
  }
  // Widened by 12 from the design width: each bar grows by 2, the last takes the rest.
  auto fresh = OpenLife();
  fresh->SetWidth(467);
  EXPECT_EQ(fresh->ProgressBar2(0).Width(), 82);
  EXPECT_EQ(fresh->ProgressBar2(4).Width(), 84);
}

TEST_F(DownloadWindowLifeTest, TheScriptButtonAndTheSegmentsChooseThePage) {
  auto w = Open();
  EXPECT_EQ(w->SegmentedControl1->Value(), 0);
  w->SegmentedControl1->SetValue(2);
  EXPECT_EQ(w->PagePanel1->Value(), 2);
  w->BevelButton8->Action();
  EXPECT_TRUE(w->DisclosureTriangle1->Value());
  EXPECT_EQ(w->Height(), 530);
  EXPECT_EQ(w->PagePanel1->Value(), 1);
  EXPECT_EQ(w->SegmentedControl1->Value(), 1);
  w->BevelButton8->Action();  // on an expanded window only the page changes
  EXPECT_EQ(w->Height(), 530);
}

}  // namespace
