/*
 * Checks how the preferences window edits the filter sets kept in FilterPref. PopupMenu17 chooses
 * the set shown on the page, and the buttons append, replace or delete a record and write the file
 * at once. PopupMenu24 and PopupMenu23 point into the same list by position, so a change to the
 * list has to correct their indexes too. The last test covers files that cannot be written.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>

#include <string>

#include "KankyouFixture.h"
#include "prefs/Pref.h"

namespace {

// A record has ten fields: a name, three pairs of number and text, and three more numbers. Byte 2
// ends every field, the last one included. The literals are split because "c" and "a" are hex
// digits and would be drawn into the "\x02" before "cat" or "ad".
const std::string kA =
    "A\x02"
    "0\x02jpg\x02"
    "1\x02"
    "cat\x02"
    "0\x02\x02"
    "0\x02"
    "0\x02"
    "0\x02";
const std::string kB =
    "B\x02"
    "1\x02zip\x02"
    "0\x02\x02"
    "1\x02"
    "ad\x02"
    "0\x02"
    "1\x02"
    "1\x02";
const std::string kC =
    "C\x02"
    "2\x02\x02"
    "0\x02\x02"
    "0\x02\x02"
    "0\x02"
    "0\x02"
    "0\x02";

class KankyouFilterSetTest : public KankyouFixture {
 protected:
  void SetUp() override {
    KankyouFixture::SetUp();
    WriteList("FilterPref", kA + "\r" + kB + "\r" + kC + "\r");
    // These two indexes start PopupMenu24 on C and PopupMenu23 on B, which the tests below follow.
    myglobal::Pref.QuickURLFilterNo = 2;
    myglobal::Pref.ClipboardFilterIndex = 1;
  }
};

TEST_F(KankyouFilterSetTest, ChoosingASetFillsThePageAndRegisterAppendsIt) {
  auto w = Open();
  // Readable by others before: owner-only once written.
  ASSERT_EQ(chmod((PrefFolder() + "/FilterPref").c_str(), 0644), 0);
  w->PopupMenu17->SetListIndex(1);
  EXPECT_EQ(w->EditField4->Text(), "B");
  EXPECT_TRUE(w->RadioButton14->Value());
  EXPECT_TRUE(w->CheckBox54->Value());
  EXPECT_TRUE(w->CheckBox69->Value());
  EXPECT_TRUE(w->CheckBox69->Enabled());
  EXPECT_EQ(w->PopupMenu22->ListIndex(), 1);
  EXPECT_FALSE(w->PushButton13->Enabled());

  w->EditField4->SetText("新規\r");  // a line break typed or pasted never splits the record
  EXPECT_TRUE(w->PushButton10->Enabled());
  // Choosing an entry here replaces the text "zip" that came with set B by a ready list of
  // extensions.
  w->PopupMenu21->SetListIndex(2);
  EXPECT_EQ(w->allEditfield12->Text(), "jpg,jpeg,gif,png,pic,pict,bmp,tif,tiff");
  w->PushButton10->Action();
  EXPECT_EQ(Mode("FilterPref"), 0600);
  // The new record is B with another name and another first text; all else is taken from the page
  // as it was filled.
  EXPECT_EQ(ReadList("FilterPref"), kA + "\r" + kB + "\r" + kC + "\r" +
                                        "新規\x02"
                                        "1\x02jpg,jpeg,gif,png,pic,pict,bmp,tif,tiff\x02"
                                        "0\x02\x02"
                                        "1\x02"
                                        "ad\x02"
                                        "0\x02"
                                        "1\x02"
                                        "1\x02\r");
  // The new set is added at the end and chosen: after A, B and C its index is 3.
  EXPECT_EQ(w->PopupMenu17->ListIndex(), 3);
  // The page 3 choosers kept their sets.
  EXPECT_EQ(w->PopupMenu24->ListIndex(), 2);
  EXPECT_EQ(w->PopupMenu23->ListIndex(), 1);
  ASSERT_FALSE(Messages().empty());
  EXPECT_EQ(Messages().back(), "新規を登録しました");
}

TEST_F(KankyouFilterSetTest, DeleteShiftsTheChoosersAndSaveReplacesTheChosenSet) {
  auto w = Open();
  w->PopupMenu17->SetListIndex(1);
  w->PushButton12->Action();  // deletes B
  EXPECT_EQ(ReadList("FilterPref"), kA + "\r" + kC + "\r");
  EXPECT_EQ(w->PopupMenu24->ListIndex(), 1);   // C moved up
  // B was at index 1. C, at 2, moves to 1 and its chooser follows, but this one pointed at B
  // itself, so it falls to -1, no choice. Keeping 1 would silently switch it to C.
  EXPECT_EQ(w->PopupMenu23->ListIndex(), -1);  // its own set went
  EXPECT_EQ(w->PopupMenu17->ListIndex(), 1);
  EXPECT_EQ(w->EditField4->Text(), "C");

  w->allEditfield11->SetText("ad;banner");
  EXPECT_TRUE(w->PushButton13->Enabled());
  w->PushButton13->Action();
  // Saving replaces the record in place, so C stays second and the other chooser's index remains
  // right. The semicolon is ordinary text and does not split the field.
  EXPECT_EQ(ReadList("FilterPref"), kA + "\r" +
                                        "C\x02"
                                        "2\x02\x02"
                                        "0\x02\x02"
                                        "0\x02"
                                        "ad;banner\x02"
                                        "0\x02"
                                        "0\x02"
                                        "0\x02\r");
  EXPECT_EQ(w->PopupMenu17->ListIndex(), 1);
  EXPECT_EQ(w->PopupMenu24->ListIndex(), 1);
  EXPECT_FALSE(w->PushButton13->Enabled());
}

TEST_F(KankyouFilterSetTest, DeleteOrSaveWithNoSetChosenDoesNothing) {
  auto w = Open();
  // With -1 there is no record to act on, and the index must not reach the list. Neither button
  // may write the file or show a message.
  w->PopupMenu17->SetListIndex(-1);
  w->PushButton12->Action();
  w->EditField4->SetText("X");
  w->PushButton13->Action();
  EXPECT_EQ(ReadList("FilterPref"), kA + "\r" + kB + "\r" + kC + "\r");
  EXPECT_TRUE(Messages().empty());
}

TEST_F(KankyouFilterSetTest, AFileThatCannotBeWrittenIsReportedAndTheWindowStaysOpen) {
  // A folder where the proxy list goes: the list cannot replace it.
  ASSERT_TRUE(QDir().mkpath(QString::fromStdString(PrefFolder() + "/ProxyList")));
  auto w = Open();
  w->CheckBox23->SetValue(true);
  w->PushButton1->Action();
  EXPECT_TRUE(KankyouBase::Open());
  ASSERT_FALSE(Messages().empty());
  // The message has to name the file that failed, and the window stays open so that the input is
  // not lost.
  EXPECT_NE(Messages().back().find("ProxyList"), std::string::npos);
  // The folder where FilterPref goes: register reports it and says nothing of success.
  ASSERT_TRUE(QFile::remove(QString::fromStdString(PrefFolder() + "/FilterPref")));
  // SetUp wrote FilterPref as a file, and no folder can be made under a name already taken, so the
  // file is removed first.
  ASSERT_TRUE(QDir().mkpath(QString::fromStdString(PrefFolder() + "/FilterPref")));
  // The failure above has already left messages, so the count is kept to show that this press adds
  // exactly one.
  const size_t shown = Messages().size();
  w->EditField4->SetText("D");
  w->PushButton10->Action();
  ASSERT_EQ(Messages().size(), shown + 1);
  EXPECT_EQ(Messages().back().find("登録しました"), std::string::npos);
}

}  // namespace
