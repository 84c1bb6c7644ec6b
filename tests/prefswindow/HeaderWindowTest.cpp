/*
 * Works the header set window through its controls and checks the CustomHeader file, the rows and
 * the messages after each step. A set is one record ended by CR, with its fields parted by byte 1
 * and the extra header lines inside the last field parted by byte 2. Opening the window loads the
 * records into PopupMenu1, choosing a row fills the fields, and the buttons write the file anew.
 * Row 0 is the default set, which can be neither changed nor deleted.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QPixmap>
#include <QWidget>

#include <algorithm>

#include <string>

#include "KankyouFixture.h"
#include "http/CustomHeader.h"
#include "prefs/Pref.h"
#include "prefswindow/HeaderSetRecord.h"
#include "prefswindow/HeaderWindow.h"

namespace {

const std::string kDefault(myglobal::kDefaultHeaderSet);

// A user set: name, seven flag/line pairs, the extra flag and two extra lines.
std::string UserSet(const std::string& name) {
  // The literals are broken after "\x01" on purpose: a hex escape takes in all hex digits that
  // follow, so "\x011" would be one other character and not byte 1 followed by "1".
  return name +
         "\x01"
         "1\x01User-Agent: [ User Setting ]\x01"
         "0\x01Referer: [ User Setting ]" +
         "\x01"
         "1\x01X-A: 1\x01"
         "0\x01\x01"
         "0\x01\x01"
         "0\x01\x01"
         "0\x01\x01"
         "1\x01X-B: 2\x02X-C: 3";
}

class HeaderWindowTest : public KankyouFixture {
 protected:
  pf::Ref<HeaderWindow> OpenHeaders() { return HeaderWindow::Shared(); }
};

TEST_F(HeaderWindowTest, TheDefaultSetIsTwoHundredFiveBytes) {
  // The size is in bytes, not characters: the five characters of the name alone take 15 bytes in
  // UTF-8.
  EXPECT_EQ(kDefault.size(), 205u);
  EXPECT_EQ(HeaderSetRecord::Field(kDefault, 1), "デフォルト");
  EXPECT_EQ(HeaderSetRecord::Field(kDefault, 17), "");
  // Fields count from 1, and in the layout of UserSet the 17th is the last: the name, seven pairs
  // and the extra flag make 16, then come the extra lines. Asking for one more gives an empty
  // string.
  EXPECT_EQ(HeaderSetRecord::Field(kDefault, 18), "");
}

TEST_F(HeaderWindowTest, RegisterSaveAndDeleteRewriteTheFileOwnerOnly) {
  WriteList("CustomHeader", kDefault + "\r" + UserSet("") + "\r");
  myglobal::Pref.CustomHeaderSelect = 1;
  auto w = OpenHeaders();
  // The unnamed set is a row of its own, chosen and shown.
  ASSERT_EQ(w->PopupMenu1->ListCount(), 2);
  EXPECT_EQ(w->PopupMenu1->ListIndex(), 1);
  EXPECT_EQ(w->EditField1->Text(), "X-B: 2\rX-C: 3");
  // The control arrays count from 0, so index 1 is the Referer pair, whose flag is "0" in the
  // record, and EditField2(2) below is the X-A line.
  EXPECT_FALSE(w->CheckBox1(1).Value());
  EXPECT_FALSE(w->PushButton2->Enabled());

  // Save over set 1: typed line ends and separators never split the record.
  w->EditField3->SetText("名前");
  // Byte 1 would end the field early and push all later ones along, so it is taken out and "X-A:
  // z" is stored.
  w->EditField2(2).SetText("X-A: \x01z");
  // The field showed its lines parted by CR, but LF is accepted as well; both are stored as byte
  // 2.
  w->EditField1->SetText("X-B: 2\nX-D: 4");
  EXPECT_TRUE(w->PushButton2->Enabled());
  w->PushButton2->Action();
  const std::string saved = std::string(
                                "名前\x01"
                                "1\x01User-Agent: [ User Setting ]\x01"
                                "0\x01") +
                            "Referer: [ User Setting ]\x01"
                            "1\x01X-A: z\x01"
                            "0\x01\x01"
                            "0\x01\x01" +
                            "0\x01\x01"
                            "0\x01\x01"
                            "1\x01X-B: 2\x02X-D: 4";
  EXPECT_EQ(ReadList("CustomHeader"), kDefault + "\r" + saved + "\r");
  EXPECT_EQ(Mode("CustomHeader"), 0600);
  EXPECT_EQ(w->PopupMenu1->List(1), "名前");
  EXPECT_FALSE(w->PushButton2->Enabled());
  EXPECT_EQ(Messages().back(), "保存しました");

  // Register the shown fields as a new last set.
  w->EditField3->SetText("二つ目");
  w->PushButton4->Action();
  EXPECT_EQ(w->PopupMenu1->ListCount(), 3);
  EXPECT_EQ(w->PopupMenu1->ListIndex(), 2);
  EXPECT_EQ(Messages().back(), "登録しました");
  std::string file = ReadList("CustomHeader");
  // With one CR ending each record, the count of CRs is the count of sets: the default, the
  // renamed one and the new one.
  EXPECT_EQ(std::count(file.begin(), file.end(), '\r'), 3);

  // Delete set 1: the later set moves up, the window shows the default set.
  w->PopupMenu1->SetListIndex(1);
  w->PushButton3->Action();
  EXPECT_EQ(Messages().back(), "削除しました");
  EXPECT_EQ(w->PopupMenu1->ListCount(), 2);
  EXPECT_EQ(w->PopupMenu1->ListIndex(), 0);
  EXPECT_EQ(w->EditField3->Text(), "デフォルト");
  file = ReadList("CustomHeader");
  EXPECT_EQ(file.substr(0, kDefault.size() + 1), kDefault + "\r");
  EXPECT_NE(file.find("二つ目"), std::string::npos);
  // Byte 1 after the name ties the search to a name field, so the deleted record must be gone.
  EXPECT_EQ(file.find("名前\x01"), std::string::npos);

  // The default set cannot be deleted, nor saved over.
  w->PushButton3->Action();
  EXPECT_EQ(Messages().back(), "削除できません");
  w->EditField2(2).SetText("X-Edited: 1");
  // The same kind of edit enabled saving for set 1, so it is the default row that keeps the button
  // off here.
  EXPECT_FALSE(w->PushButton2->Enabled());
}

TEST_F(HeaderWindowTest, DefaultsPutBackTheLinesAndFlagsAndSaveNothing) {
  WriteList("CustomHeader", kDefault + "\r" + UserSet("mine") + "\r");
  myglobal::Pref.CustomHeaderSelect = 1;
  auto w = OpenHeaders();
  const std::string before = ReadList("CustomHeader");
  w->PushButton5->Action();
  EXPECT_EQ(w->EditField3->Text(), "mine");
  EXPECT_EQ(w->EditField2(2).Text(), "Accept: */*");
  EXPECT_EQ(w->EditField2(6).Text(), "Pragma: no-cache");
  EXPECT_TRUE(w->CheckBox1(1).Value());
  EXPECT_FALSE(w->CheckBox2->Value());
  EXPECT_EQ(w->EditField1->Text(), "");
  // Putting the defaults back counts as an edit of set 1: the file stays as it was until
  // PushButton2 is pressed.
  EXPECT_TRUE(w->PushButton2->Enabled());
  EXPECT_EQ(ReadList("CustomHeader"), before);
  // Saved for a look when QUORVIN_GALLERY_DIR names a folder.
  const QString dir = qEnvironmentVariable("QUORVIN_GALLERY_DIR");
  if (!dir.isEmpty()) w->TopWidget()->grab().save(QDir(dir).filePath("headerwindow.png"));
}

TEST_F(HeaderWindowTest, CloseMakesThePreferencesWindowListTheSetsAgain) {
  myglobal::Pref.CustomHeaderSelect = 0;
  auto prefs = Open();
  EXPECT_EQ(prefs->PopupMenu18->ListCount(), 1);
  prefs->PushButton11->Action();
  auto w = HeaderWindow::Open();
  ASSERT_TRUE(w);
  EXPECT_EQ(HeaderWindow::Shared().get(), w.get());  // one window at a time
  w->EditField3->SetText("追加");
  w->PushButton4->Action();
  w->PushButton1->Action();
  EXPECT_FALSE(HeaderWindow::Open());
  // The preferences window was open all along with one row, so the second can appear only if
  // closing the header window makes it load the list again.
  ASSERT_EQ(prefs->PopupMenu18->ListCount(), 2);
  EXPECT_EQ(prefs->PopupMenu18->List(1), "追加");
}

TEST_F(HeaderWindowTest, AFileThatCannotBeWrittenIsNoSuccess) {
  myglobal::Pref.CustomHeaderSelect = 0;
  auto w = OpenHeaders();
  // A folder where the file goes: the save cannot replace it.
  QFile::remove(QString::fromStdString(PrefFolder() + "/CustomHeader"));
  ASSERT_TRUE(QDir().mkpath(QString::fromStdString(PrefFolder() + "/CustomHeader")));
  w->EditField3->SetText("x");
  w->PushButton4->Action();
  // Calling back() on an empty list is undefined, so the test must stop here if no message came.
  ASSERT_FALSE(Messages().empty());
  EXPECT_EQ(Messages().back(), "登録できませんでした");
}

}  // namespace
