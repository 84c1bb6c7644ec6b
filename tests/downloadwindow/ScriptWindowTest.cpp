/*
 * Drives the script window through a real download window: a script file and stored preferences go
 * into a temporary application folder, the script button is pressed with or without Shift, and the
 * resulting windows, controls and files are checked. The tests share process-wide state, namely
 * the application folder, `myglobal::Pref` and the list of windows. Preferences and the stored
 * option file are therefore written before the window that reads them is opened.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QWidget>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "WindowFixture.h"
#include "app/myglobal.h"
#include "downloadwindow/DownloadWindow.h"
#include "downloadwindow/ScriptWindow.h"
#include "platform/ui/Desktop.h"
#include "scripts/ScriptFolder.h"

namespace {

// The first line gives the name shown in the list and the second the description. The third places
// the options: popup 0 at x 64 within the panel with three choices, and check box 1 below it at y
// 28. Lines end in CR.
const char kSample[] =
    "'TR;Sample links\r'Rewrites the links.\r"
    "'//'P0:64,0:120,20:low,middle,high::Picture quality;C1:0,28:200,20:Keep names;\r";

class ScriptWindowTest : public WindowFixture {
 protected:
  void SetUp() override {
    WindowFixture::SetUp();
    app_ = home_.path().toStdString() + "/bin";
    ScriptFolder::SetApplicationFolder(pf::FolderItem(app_));
    // The folders must exist first, as `std::ofstream` creates a file but not its directories.
    std::filesystem::create_directories(app_ + "/Script/URLTranslation");
    std::filesystem::create_directories(app_ + "/pref");
    std::ofstream(app_ + "/Script/URLTranslation/sample.usc", std::ios::binary) << kSample;
  }
  void TearDown() override {
    WindowFixture::TearDown();
    // The application folder is set through a static call, so it is put back to an empty item
    // rather than left pointing at this test's folder.
    ScriptFolder::SetApplicationFolder(pf::FolderItem());
  }
  // The script windows that are open.
  static int OpenScriptWindows() {
    int n = 0;
    for (auto& w : pf::Window::List()) n += (w.As<ScriptWindow>() && w->IsOpen()) ? 1 : 0;
    return n;
  }
  // Returns the first script window in the list without asking whether it is open, or an empty
  // reference if there is none. With two download windows it can't tell whose window it found.
  static pf::Ref<ScriptWindow> TheScriptWindow() {
    for (auto& w : pf::Window::List()) {
      if (auto s = w.As<ScriptWindow>()) return s;
    }
    return {};
  }
  // The override lives until the end of this function, so Shift counts as held only for this one
  // press.
  static void Toggle(DownloadWindow& w) {
    pf::KeyboardOverride shift(true, false, false);
    w.BevelButton8->Event_Action();
  }
  std::string app_;
};

TEST_F(ScriptWindowTest, TheScriptButtonWithShiftOpensAndClosesItsWindowAtTheStoredPlace) {
  auto w = Open();
  Toggle(*w);
  ASSERT_EQ(OpenScriptWindows(), 1);
  auto s = TheScriptWindow();
  EXPECT_EQ(s->Title(), "Script");
  EXPECT_EQ(s->Width(), 298);
  EXPECT_EQ(s->Height(), 351);
  ASSERT_EQ(s->ListBox1->ListCount(), 1);
  EXPECT_EQ(s->ListBox1->Cell(0, 0), "Sample links");
  EXPECT_EQ(s->ListBox1->ListIndex(), -1);
  EXPECT_FALSE(s->Placard1->Visible());
  // With no row selected, the option popups are parked at or beyond the right edge of the 298 wide
  // window, out of sight.
  for (int i = 0; i < 5; ++i) EXPECT_GE(s->PopupMenuOption(i).Left(), 298);
  s->SetLeft(120);
  s->SetTop(140);
  Toggle(*w);
  EXPECT_EQ(OpenScriptWindows(), 0);
  EXPECT_EQ(myglobal::Pref.ScriptWindowWidth, 298);
  // `s` still holds the closed window, so the stored place is compared with the one the window
  // really had.
  EXPECT_EQ(myglobal::Pref.ScriptWindowLeft, s->Left());

  // Changed while the window is closed, so the next opening can only get 150 and 160 from the
  // preferences.
  myglobal::Pref.ScriptWindowLeft = 150;
  myglobal::Pref.ScriptWindowTop = 160;
  Toggle(*w);
  auto again = TheScriptWindow();
  ASSERT_TRUE(again);
  EXPECT_EQ(again->Left(), 150);
  EXPECT_EQ(again->Top(), 160);

  // Without Shift the button only shows the script page.
  w->BevelButton8->Event_Action();
  EXPECT_EQ(OpenScriptWindows(), 1);
  EXPECT_EQ(w->PagePanel1->Value(), 1);
}

TEST_F(ScriptWindowTest, AWindowItsUserClosedIsForgottenByTheNextToggleAndReopenedByTheOneAfter) {
  auto w = Open();
  Toggle(*w);
  // Closes the window directly instead of through the button, so the download window's next toggle
  // still acts on the old one.
  TheScriptWindow()->TryClose(false);
  ASSERT_EQ(OpenScriptWindows(), 0);
  Toggle(*w);  // closes the closed window: nothing to see
  EXPECT_EQ(OpenScriptWindows(), 0);
  Toggle(*w);
  EXPECT_EQ(OpenScriptWindows(), 1);
}

TEST_F(ScriptWindowTest, EachDownloadWindowClosesOnlyItsOwnScriptWindow) {
  auto first = Open();
  auto second = Open();
  Toggle(*first);
  Toggle(*second);
  ASSERT_EQ(OpenScriptWindows(), 2);
  // Closing a download window takes its script window along: the count falls from 2 to 1, not to
  // 0.
  first->TryClose(false);
  EXPECT_EQ(OpenScriptWindows(), 1);
}

TEST_F(ScriptWindowTest, TheOptionPanelStoresTheChosenScriptsValues) {
  // A record is the script's name joined to the option's key, a CR, the value and two more CRs.
  // This one sets popup 0 to index 1, "middle"; C1 has no record, yet its box is expected to be
  // ticked below.
  std::ofstream(app_ + "/pref/ScriptURLTranslation", std::ios::binary) << "sample.uscP0\r1\r\r";
  myglobal::Pref.URLTranslation = 1;
  auto w = Open();
  Toggle(*w);
  auto s = TheScriptWindow();
  EXPECT_TRUE(s->CheckBox2->Value());
  EXPECT_TRUE(s->ListBox1->Enabled());
  s->ListBox1->SetListIndex(0);  // the keys select the row: the panel follows
  EXPECT_EQ(s->StaticText1->Text(), "Rewrites the links.");
  EXPECT_EQ(s->PopupMenuOption(0).ListIndex(), 1);
  EXPECT_EQ(s->PopupMenuOption(0).Left(), s->Placard1->Left() + 64);
  EXPECT_TRUE(s->CheckBoxOption(1).Value());
  s->CheckBoxOption(1).SetValue(false);
  // Read while the window is still open: the change must reach the file at once, as a new record
  // after the untouched P0 one.
  std::ifstream in(app_ + "/pref/ScriptURLTranslation", std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}),
            "sample.uscP0\r1\r\rsample.uscC1\r0\r\r");
  s->CheckBox3->SetValue(true);
  EXPECT_EQ(myglobal::Pref.Debug, 1);
  EXPECT_EQ(myglobal::Pref.URLTranslation, 1);

  QImage img = s->TopWidget()->grab().toImage();
  const QString dir = qEnvironmentVariable("QUORVIN_GALLERY_DIR");
  if (!dir.isEmpty()) img.save(QDir(dir).filePath("scriptwindow.png"));
  EXPECT_EQ(img.width(), 298);
}

}  // namespace
