/*
 * Drives the folder choosers and the preset popups of the preferences window through their
 * controls, with dialog answers queued in advance. The folder test starts from three saved
 * folders, edits the list in the open window and then presses OK, checking both the list file and
 * the shared settings. The preset test checks what a chosen row does to its edit field.
 */
#include <gtest/gtest.h>

#include <string>

#include "KankyouFixture.h"
#include "platform/ui/Desktop.h"
#include "prefs/Pref.h"

namespace {

class KankyouFoldersTest : public KankyouFixture {
 protected:
  void SetUp() override {
    KankyouFixture::SetUp();
    WriteList("DownloadFolderList", "/tmp/a/\r/tmp/b/\r/tmp/c/\r");
    // The folder and the row number agree: row 1 of the list above is /tmp/b/.
    myglobal::Pref.DLFolder = "/tmp/b/";
    myglobal::Pref.DLFolderListNo = 1;
  }
};

TEST_F(KankyouFoldersTest, AChosenFolderIsAddedUnchosenAndControlChooseForgetsARow) {
  auto w = Open();
  responder_->Push(pf::DialogAnswer::Path("/tmp/b/"));  // already a row: added again
  w->PushButton3->Action();
  ASSERT_FALSE(responder_->Log().empty());
  EXPECT_EQ(responder_->Log().back().title, "保存場所選択");
  EXPECT_EQ(responder_->Log().back().acceptCaption, "選択する");
  EXPECT_EQ(w->PopupMenu3->ListCount(), 4);
  EXPECT_EQ(w->PopupMenu3->ListIndex(), 1);
  EXPECT_EQ(w->StaticText4->Text(), "場所:/tmp/b/");
  {
    // The override must end with this block, or choosing row 0 below would forget that row too.
    pf::KeyboardOverride control(false, false, true);
    w->PopupMenu3->SetListIndex(2);  // forgets /tmp/c/
  }
  EXPECT_EQ(w->PopupMenu3->ListCount(), 3);
  EXPECT_EQ(w->p_DLFolder, "/tmp/b/");
  w->PopupMenu3->SetListIndex(0);
  EXPECT_EQ(w->StaticText4->Text(), "場所:/tmp/a/");
  // A cancelled chooser changes nothing.
  w->PushButton3->Action();
  // No answer was queued for this press, which is what makes it a cancel.
  EXPECT_EQ(w->PopupMenu3->ListCount(), 3);
  responder_->Push(pf::DialogAnswer::Path("/tmp/logs/"));
  w->PushButton16->Action();
  EXPECT_EQ(responder_->Log().back().acceptCaption, "選択する");
  EXPECT_EQ(w->StaticText31->Text(), "場所:/tmp/logs/");
  w->PushButton1->Action();
  // The rows were a, b, c and the added b; forgetting row 2 leaves a, b, b, and the duplicate is
  // kept.
  EXPECT_EQ(ReadList("DownloadFolderList"), "/tmp/a/\r/tmp/b/\r/tmp/b/\r");
  EXPECT_EQ(myglobal::Pref.DLFolder, "/tmp/a/");
  EXPECT_EQ(myglobal::Pref.DLFolderListNo, 0);
  EXPECT_EQ(myglobal::Pref.DownloadRirekiFolder, "/tmp/logs/");
}

}  // namespace

namespace {

TEST_F(KankyouFixture, PresetPopupsFillTheirFieldsAndShowNoChoice) {
  auto w = Open();
  ASSERT_EQ(w->PopupMenu1->ListCount(), 5);
  EXPECT_EQ(w->PopupMenu1->List(4), "Quorvin");
  w->PopupMenu1->SetListIndex(4);
  EXPECT_EQ(w->allEditfield7->Text(), "Quorvin");
  EXPECT_EQ(w->PopupMenu1->ListIndex(), -1);
  w->allEditfield12->SetText("kept");
  w->PopupMenu21->SetListIndex(1);
  // The preset replaces "kept" rather than being appended to it.
  EXPECT_EQ(w->allEditfield12->Text(), "html,htm,cgi,php");
  w->PopupMenu21->SetListIndex(0);  // the title row changes nothing
  EXPECT_EQ(w->allEditfield12->Text(), "html,htm,cgi,php");
}

}  // namespace
