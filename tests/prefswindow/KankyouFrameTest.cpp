/*
 * Checks how the preferences window looks and how it opens and closes. One test shows every tab
 * page and measures each visible caption against the width of its control, using the font the
 * widget really has. The others cover the default and cancel buttons, and that asking for the
 * shared window again gives the same one with its edits intact.
 */
#include <QDir>
#include <QFontMetrics>
#include <QImage>
#include <QWidget>

#include <gtest/gtest.h>

#include <string>

#include "KankyouFixture.h"
#include "prefs/Pref.h"
#include "support/RunUntil.h"

namespace {

// The window as it draws, saved for a look when QUORVIN_GALLERY_DIR names a folder.
QImage Render(pf::Window& w, const std::string& name) {
  QImage img = w.TopWidget()->grab().toImage();
  const QString dir = qEnvironmentVariable("QUORVIN_GALLERY_DIR");
  if (!dir.isEmpty()) img.save(QDir(dir).filePath(QString::fromStdString(name) + ".png"));
  return img;
}

// The caption a control shows and the room its own decoration takes.
struct Shown {
  std::string text;
  int decoration = 0;
  bool measured = false;
};
// Finds the caption by trying each control type in turn. A kind not listed comes back with
// measured false, and the caller skips it.
Shown ShownText(pf::Control& c) {
  // The 18 pixels are the room kept for the indicator, so a box 100 wide has 82 left for its text.
  if (auto* b = dynamic_cast<pf::CheckBox*>(&c)) return {b->Caption(), 18, true};
  if (auto* r = dynamic_cast<pf::RadioButton*>(&c)) return {r->Caption(), 18, true};
  if (auto* p = dynamic_cast<pf::PushButton*>(&c)) return {p->Caption(), 4, true};
  if (auto* l = dynamic_cast<pf::Label*>(&c)) {
    if (l->Height() > 24) return {};  // multi-line labels wrap
    return {l->Text(), 0, true};
  }
  return {};
}

using KankyouFrameTest = KankyouFixture;

TEST_F(KankyouFrameTest, EveryPageDrawsWithCaptionsThatFitTheirControls) {
  auto w = Open();
  ASSERT_TRUE(w);
  EXPECT_EQ(w->Title(), "Preference");
  EXPECT_FALSE(w->Visible());  // built hidden; its callers show it
  EXPECT_EQ(w->TabPanel1->Value(), 0);
  w->Show();
  test::RunUntil([&] { return w->Visible(); }, 30000);
  for (int page = 0; page < 7; ++page) {
    w->TabPanel1->SetValue(page);
    Render(*w, "kankyou-page" + std::to_string(page + 1));
    for (pf::Control* c : w->Controls()) {
      // PanelIndex counts pages from 1 while the tab value counts from 0, hence the added one.
      if (c->PanelIndex() != page + 1 || !c->EffectivelyVisible()) continue;
      if (c->Left() >= w->Width()) continue;  // the parked option rows
      const Shown s = ShownText(*c);
      if (!s.measured || s.text.empty()) continue;
      // Names the control and its caption in a failure, since one loop checks them all.
      SCOPED_TRACE(c->Name() + " \"" + s.text + "\"");
      const QFontMetrics m(c->Widget()->font());
      EXPECT_LE(m.horizontalAdvance(QString::fromStdString(s.text)) + s.decoration, c->Width());
    }
    // The never-shown group stays hidden whatever the tab.
    EXPECT_FALSE(w->GroupBox19->EffectivelyVisible());
    EXPECT_FALSE(w->CheckBox25->EffectivelyVisible());
  }
}

TEST_F(KankyouFrameTest, ReturnAndEscapeAreTheTwoButtonsAndCancelStoresNothing) {
  auto w = Open();
  EXPECT_TRUE(w->PushButton1->Default());
  EXPECT_TRUE(w->PushButton2->Cancel());
  w->CheckBox23->SetValue(true);
  w->PushButton2->Action();
  EXPECT_EQ(myglobal::Pref.AutoDL, 0);
  // Cancel does not even create the list file, which this profile never had.
  EXPECT_EQ(ReadList("DownloadFolderList"), "<missing>");
  EXPECT_FALSE(KankyouBase::Open());
}

TEST_F(KankyouFrameTest, ShowingTheOpenWindowAgainKeepsItsUnsavedChanges) {
  auto w = Open();
  w->allEditfield5->SetText("77");
  KankyouBase::Shared()->Show();
  EXPECT_EQ(KankyouBase::Shared().get(), w.get());
  EXPECT_EQ(w->allEditfield5->Text(), "77");
}

}  // namespace
