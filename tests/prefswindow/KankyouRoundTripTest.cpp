/*
 * Takes a full set of stored settings through the preferences window and back. Stored() fills a
 * record with values unlike the defaults, and SetUp writes matching list files with deliberately
 * untidy line ends. The tests then open the window and compare its controls, press OK with or
 * without edits, or cancel, and look at the shared settings and the files. The untidy input
 * matters: OK writes the lists without blank entries and Cancel leaves the bytes alone, so the
 * file contents show which path ran.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QDir>
#include <QTest>
#include <string>
#include <vector>

#include "KankyouFixture.h"
#include "http/CustomHeader.h"
#include "links/FilterModule.h"
#include "platform/ui/Desktop.h"
#include "prefs/Pref.h"
#include "prefs/PrefFile.h"
#include "prefs/PrefRead.h"

namespace {

// Each set has ten fields, each ended by \x02, with the name first. The literals are split after
// \x02 wherever a hexadecimal digit follows, because the escape takes in as many such digits as it
// finds: "\x02cat" in one literal would swallow the c and the a.
const std::string kSet1 =
    "画像\x02"
    "0\x02jpg,png\x02"
    "1\x02"
    "cat\x02"
    "0\x02\x02"
    "0\x02"
    "0\x02"
    "0\x02";
const std::string kSet2 =
    "除外セット\x02"
    "1\x02zip\x02"
    "0\x02\x02"
    "1\x02"
    "ad;banner\x02"
    "0\x02"
    "1\x02"
    "1\x02";
// The empty first field makes this an unnamed set. It must still take a row, or the rows after it
// would no longer match the set numbers.
const std::string kSet3 =
    "\x02"
    "2\x02\x02"
    "0\x02\x02"
    "0\x02\x02"
    "0\x02"
    "0\x02"
    "0\x02";

// Every setting the window edits, away from its creation value (inverted flags, -1, Japanese
// text, 2.5 s), so a value the window drops or changes on its way shows.
prefa Stored() {
  // Begins with the defaults, so a setting not assigned below keeps its creation value.
  prefa p;
  p.AutoDL = 1;
  p.DLendWindowClose = 1;
  p.HTTP11Connection = 1;
  p.ZeroResume = 1;
  p.bunkatuDL = 1;
  p.GuessFileName = 0;
  p.KakuchoshiSuisoku = 0;
  p.KakuchoshiHogo = 1;
  p.ModifiedDate = 1;
  p.CompleteSound = 1;
  p.CompleteFolderOpen = 1;
  p.FileComment = 1;
  p.AppLaunch = 1;
  p.AppLaunchPath = "/bin/sh";
  p.LimitSpeedCheck = 1;
  p.RedirectCheck = 1;
  p.cURLengine = 1;
  p.DLFolderCheck = 1;
  p.DLFolder = "/tmp/保存先/";
  p.DLFolderListNo = 1;
  p.DirectoryDownload = 10;  // the first folder script
  p.SameFileName = 3;
  p.DownloadInterval = 7;
  p.Retry = 4;
  // Held in thousandths of a second: 2500 appears in the window as "2.5".
  p.ReTryTimerTicks = 2500;
  p.TimeOut = 45;
  p.LimitSpeed = "250";
  p.DownloadSize = 123456;
  p.DownloadBufferSize = 128;
  p.QuickURLFilter = 1;
  // Counts from 0, so 2 selects the third set, the unnamed one.
  p.QuickURLFilterNo = 2;
  p.HrefCheck = 0;
  p.SrcCheck = 0;
  p.SameHostCheck = 1;
  p.ClipboardURL = 1;
  // -1 means that no set is chosen, and the popup then shows no row.
  p.ClipboardFilterIndex = -1;
  p.ProxyCheck = 1;
  p.Proxy = "127.0.0.1:8081";
  p.ProxyListNo = 2;
  p.RefererCheck = 1;  // inverted: no referer
  p.RefererSelect = 2;
  p.RefererListNo = 1;
  p.Referer = "http://example.jp/二/";
  p.UserAgentCheck = 1;
  p.UserAgent = "Quorvin/テスト";
  p.AuthorizationCheck = 1;
  p.AuthorizationOption = 1;
  // The fields are address, user and password with tabs between them. The second entry has an
  // empty user, so its two tabs stand together and must survive the round trip.
  p.AuthorizationList = {"http://a.example/\tuser\tp@ss", "http://b.example/\t\tsecret"};
  p.CustomHeaderCheck = 1;
  p.CustomHeaderSelect = 1;
  p.Kidou_SpeedDownloadWindow = 1;
  p.kidou_DropWindow = 1;
  p.DropNewOpenWindow = 1;
  p.DownloadByBrowser = 1;
  p.SDLwindowListSave = 0;
  p.WindowListPanelOpen = 1;
  p.WindowCookieClear = 0;
  p.ErrorLogCheck = 0;
  p.Log_kiroku = 1;
  p.Log_hozon = 1;
  p.Renbantenkai = 1;
  p.RenbanAddZero = 1;  // inverted: no leading zeros
  p.DefaultBrowser = 8;
  p.URLEncodeCheck = 2;
  p.DownloadRirekiFolder = "/tmp/履歴/";
  p.ClickableURL = 1;
  p.ScriptDLtourokuCheck = 1;
  p.ScriptDLtouroku = {"'登録フィルタ;x"};
  p.ScriptSelDLtouroku = "登録フィルタ";
  // A script's name is the text between the leading quote and the first semicolon; the selection
  // below is stored by that name, not by a row number.
  p.ScriptDLFolder = {"'Dated;x", "'Flat;x"};
  p.ScriptSelDLFolder = "Dated";
  p.ScriptReferer = {"'Ref;x"};
  p.ScriptSelReferer = "Ref";
  p.URLTranslation = 1;
  p.URLTranslationTiming = 1;
  p.Debug = 1;
  return p;
}

class KankyouRoundTripTest : public KankyouFixture {
 protected:
  // The order matters: the base SetUp resets the settings to their defaults, so the stored record
  // has to be assigned after it. The lists mix \r, \n and \r\n and contain blank entries, so a
  // list that OK rewrites differs from its original bytes.
  void SetUp() override {
    KankyouFixture::SetUp();
    WriteList("DownloadFolderList", "/tmp/a/\r\r/tmp/b/\n");
    WriteList("ProxyList", "127.0.0.1:8080\r\n\r\n127.0.0.1:8081\r");
    WriteList("RefererList", "http://example.jp/一/\r\rhttp://example.jp/二/\r");
    WriteList("FilterPref", kSet1 + "\r\r" + kSet2 + "\r" + kSet3 + "\r");
    // The second header set is the default one cut off before its first \x01, which leaves its
    // first field empty.
    WriteList("CustomHeader",
              std::string(myglobal::kDefaultHeaderSet) + "\r" +
                  std::string(myglobal::kDefaultHeaderSet)
                      .substr(std::string(myglobal::kDefaultHeaderSet).find('\x01')) +
                  "\r");
    myglobal::Pref = Stored();
    // Runs last, when both the CustomHeader file and the settings are in place.
    myglobal::MG_CustomHeaderSet();
  }
};

TEST_F(KankyouRoundTripTest, OpenShowsEveryStoredValue) {
  auto w = Open();
  struct Box {
    pf::CheckBox* box;
    bool ticked;
    bool enabled;
  };
  // The raw pointers stay good because w holds the window for the whole test. Ticked and enabled
  // are checked separately, as a box can be ticked and still greyed out, like CheckBox79 and
  // CheckBox31. Some boxes are unticked because their stored flag is 0, others because the flag
  // has the opposite sense.
  for (const Box& b :
       std::vector<Box>{{w->CheckBox23.get(), true, true},  {w->CheckBox60.get(), true, true},
                        {w->CheckBox61.get(), true, true},  {w->CheckBox46.get(), true, true},
                        {w->CheckBox58.get(), false, true}, {w->CheckBox67.get(), false, true},
                        {w->CheckBox79.get(), true, false}, {w->CheckBox76.get(), true, true},
                        {w->CheckBox7.get(), true, true},   {w->CheckBox45.get(), true, true},
                        {w->CheckBox5.get(), true, true},   {w->CheckBox71.get(), false, true},
                        {w->CheckBox72.get(), false, true}, {w->CheckBox73.get(), true, true},
                        {w->CheckBox74.get(), true, true},  {w->CheckBox6.get(), true, true},
                        {w->CheckBox40.get(), true, true},  {w->CheckBox27.get(), true, true},
                        {w->CheckBox28.get(), false, true}, {w->CheckBox41.get(), true, true},
                        {w->CheckBox57.get(), true, true},  {w->CheckBox55.get(), true, true},
                        {w->CheckBox17.get(), false, true}, {w->CheckBox49.get(), true, true},
                        {w->CheckBox50.get(), true, true},  {w->CheckBox48.get(), false, true},
                        {w->CheckBox47.get(), false, true}, {w->CheckBox77.get(), false, true},
                        {w->CheckBox33.get(), true, true},  {w->CheckBox65.get(), true, true},
                        {w->CheckBox66.get(), true, true},  {w->CheckBox78.get(), true, true},
                        {w->CheckBox31.get(), true, false}}) {
    SCOPED_TRACE(b.box->Name());
    EXPECT_EQ(b.box->Value(), b.ticked);
    EXPECT_EQ(b.box->Enabled(), b.enabled);
  }
  // The enable chains that follow their masters.
  EXPECT_TRUE(w->PopupMenu8->Enabled());
  EXPECT_TRUE(w->GroupBox40->Enabled());
  EXPECT_TRUE(w->PopupMenu24->Enabled());
  EXPECT_TRUE(w->PopupMenu23->Enabled());
  EXPECT_TRUE(w->PopupMenu5->Enabled());  // referer mode "User"
  EXPECT_TRUE(w->EditField7->Enabled());
  EXPECT_TRUE(w->RadioButton7->Value());
  EXPECT_TRUE(w->RadioButton4->Value());

  EXPECT_EQ(w->allEditfield15->Text(), "2.5");
  EXPECT_EQ(w->allEditfield16->Text(), "7");
  EXPECT_EQ(w->allEditfield14->Text(), "4");
  EXPECT_EQ(w->allEditfield5->Text(), "45");
  EXPECT_EQ(w->EditField2->Text(), "123456");
  EXPECT_EQ(w->allEditfield8->Text(), "128");
  EXPECT_EQ(w->allEditfield13->Text(), "250");
  EXPECT_EQ(w->allEditfield7->Text(), "Quorvin/テスト");
  // The stored folder wins over the chosen saved-folder row.
  EXPECT_EQ(w->PopupMenu3->ListCount(), 2);
  // The selected row is /tmp/b/, yet the label below shows the folder from the settings, which is
  // in no row.
  EXPECT_EQ(w->PopupMenu3->ListIndex(), 1);
  EXPECT_EQ(w->StaticText4->Text(), "場所:/tmp/保存先/");
  // Just the last part of the stored path /bin/sh is shown.
  EXPECT_EQ(w->StaticText23->Text(), "sh");
  // The folder-script row chose the same script on the script page.
  EXPECT_EQ(w->PopupMenu8->Text(), "Dated");
  // Row 10 of the folder choice stands for the first folder script, so both popups have to name
  // "Dated".
  EXPECT_EQ(w->PopupMenu11->Text(), "Dated");
  EXPECT_EQ(w->PopupMenu16->ListIndex(), 3);
  EXPECT_EQ(w->PopupMenu4->List(0), "ランダム");
  // The blank line in ProxyList makes no row; otherwise row 2 would be empty instead of this
  // proxy.
  EXPECT_EQ(w->PopupMenu4->Text(), "127.0.0.1:8081");
  EXPECT_EQ(w->StaticText5->Text(), "Proxy : 127.0.0.1:8081");
  EXPECT_EQ(w->PopupMenu5->Text(), "http://example.jp/二/");
  EXPECT_EQ(w->StaticText6->Text(), "Referer : http://example.jp/二/");
  // Three sets, the unnamed one too: a row index is a set index.
  EXPECT_EQ(w->PopupMenu17->ListCount(), 3);
  EXPECT_EQ(w->PopupMenu24->ListIndex(), 2);
  EXPECT_EQ(w->PopupMenu23->ListIndex(), -1);
  EXPECT_EQ(w->EditField4->Text(), "画像");
  EXPECT_TRUE(w->CheckBox53->Value());
  EXPECT_EQ(w->PopupMenu18->ListCount(), 2);
  EXPECT_EQ(w->PopupMenu18->ListIndex(), 1);
  // Passwords never show: a password field, bullets in the list.
  ASSERT_EQ(w->ListBox1->ListCount(), 2);
  EXPECT_EQ(w->ListBox1->Cell(0, 1), "user");
  // Looks for the plain password anywhere in the cell, so the test does not depend on how many
  // bullets are drawn.
  EXPECT_EQ(w->ListBox1->Cell(0, 2).find("p@ss"), std::string::npos);
  EXPECT_EQ(w->PopupMenu9->ListIndex(), 8);
  EXPECT_EQ(w->PopupMenu25->ListIndex(), 2);
  EXPECT_EQ(w->StaticText31->Text(), "場所:/tmp/履歴/");
}

TEST_F(KankyouRoundTripTest, OkWithoutEditsChangesNothingAndRewritesTheListsCleanly) {
  // The whole record is compared as composed text, so a changed setting shows even when no line
  // here names it.
  const std::string before = prefs::ComposePrefFile(myglobal::Pref);
  auto w = Open();
  w->PushButton1->Action();
  EXPECT_FALSE(KankyouBase::Open());
  EXPECT_EQ(prefs::ComposePrefFile(myglobal::Pref), before);
  // The blank entry is gone and the final \n has become \r: every entry now ends with one \r.
  EXPECT_EQ(ReadList("DownloadFolderList"), "/tmp/a/\r/tmp/b/\r");
  EXPECT_EQ(ReadList("ProxyList"), "127.0.0.1:8080\r127.0.0.1:8081\r");
  EXPECT_EQ(ReadList("RefererList"), "http://example.jp/一/\rhttp://example.jp/二/\r");
  // This file was not written by SetUp; its entries come from the settings record, and the empty
  // user is kept.
  EXPECT_EQ(ReadList("AuthorizationList"),
            "http://a.example/\tuser\tp@ss\rhttp://b.example/\t\tsecret\r");
  EXPECT_EQ(Mode("AuthorizationList"), 0600);
  // The URL filter reloaded its sets; FilterPref itself was not rewritten.
  EXPECT_EQ(FilterModule::p_FilterSet.size(), 3u);
  // The written settings file reads back to the same record.
  prefa reread;
  // Reads into a fresh record, so the values below can only come from the file and not from the
  // settings in memory.
  ASSERT_TRUE(prefs::MP_PrefRead(true, reread).loaded);
  EXPECT_EQ(reread.ReTryTimerTicks, 2500);
  EXPECT_EQ(reread.UserAgent, "Quorvin/テスト");
  EXPECT_EQ(reread.QuickURLFilterNo, 2);
  EXPECT_EQ(reread.ClipboardFilterIndex, -1);
}

// Every file of the settings folder is owner-only: what an older version left readable is set
// so at the first look, and each list is written so when it is saved, whatever it was before.
TEST_F(KankyouRoundTripTest, EverySettingsFileIsOwnerOnly) {
  const std::vector<std::string> lists = {"DownloadFolderList", "ProxyList", "RefererList"};
  // WriteList asks for no permissions of its own, so the owner-only bits found here are put on by
  // the code under test.
  for (const char* name :
       {"DownloadFolderList", "ProxyList", "RefererList", "FilterPref", "CustomHeader"})
    EXPECT_EQ(Mode(name), 0600) << name;
  // Loosens three lists again after that first look, so the final check cannot pass on the earlier
  // tightening alone.
  for (const std::string& name : lists)
    ASSERT_EQ(chmod((PrefFolder() + "/" + name).c_str(), 0644), 0) << name;
  auto w = Open();
  w->PushButton1->Action();
  const QStringList files = QDir(QString::fromStdString(PrefFolder())).entryList(QDir::Files);
  // Guards the loop below, which would pass without checking anything if the folder came back
  // empty.
  EXPECT_GE(files.size(), 7) << files.join(" ").toStdString();
  for (const QString& name : files) EXPECT_EQ(Mode(name.toStdString()), 0600) << name.toStdString();
}

// Makes all the edits first and presses OK once, so the expected values also show that the edits
// do not disturb each other. The starting point is the record from Stored(), and several expected
// values make sense only against it.
TEST_F(KankyouRoundTripTest, EditsAreStoredByTheirRules) {
  auto w = Open();
  w->allEditfield15->SetText("1.5");
  w->allEditfield5->SetText("99999999999");  // beyond Int32: held at its largest
  // An empty number field is stored as 0, not as the old value 7.
  w->allEditfield16->SetText("");
  w->CheckBox7->SetValue(false);
  w->CheckBox73->SetValue(false);
  w->CheckBox28->SetValue(true);
  w->CheckBox17->SetValue(true);
  w->RadioButton3->SetValue(true);
  w->RadioButton12->SetValue(true);
  EXPECT_FALSE(w->PopupMenu5->Enabled());
  // List editors.
  w->EditField6->SetText("10.0.0.1:3128");
  w->PushButton4->Action();
  // Row 0 is the fixed entry. Pressing the delete button on it must do nothing, and the saved list
  // below still has both original proxies.
  w->PopupMenu4->SetListIndex(0);
  w->PushButton6->Action();  // "ランダム" stays
  // The line end is not part of the address; the saved list has it without the \n.
  w->EditField7->SetText("http://ref.example/\n");
  w->PushButton5->Action();
  w->allEditfield4->SetText("http://c.example/");
  // A tab separates the fields of an entry, so one inside the user name has to go: "id\twith tab"
  // is saved as "idwith tab". Left in, it would push the password into the wrong field.
  w->allEditfield2->SetText("id\twith tab");
  w->allEditfield3->SetText("pw");
  w->PushButton8->Action();
  // Row 1 is the b.example entry. The new entry stands after it, so the saved list ends up with
  // a.example and c.example.
  w->ListBox1->SetListIndex(1);
  w->PushButton9->Action();
  w->PushButton1->Action();

  const prefa& p = myglobal::Pref;
  EXPECT_EQ(p.ReTryTimerTicks, 1500);
  EXPECT_EQ(p.TimeOut, 2147483647);
  EXPECT_EQ(p.DownloadInterval, 0);
  EXPECT_EQ(p.DirectoryDownload, 0);
  // Went in as 1 and comes out as 2, not 0, unlike the plain flags around it.
  EXPECT_EQ(p.SameHostCheck, 2);
  EXPECT_EQ(p.RefererCheck, 0);
  EXPECT_EQ(p.RenbanAddZero, 0);
  EXPECT_EQ(p.DLFolderCheck, 0);
  // In mode 3 the Referer setting takes the name of the selected referer script, "Ref", in place
  // of the address stored before.
  EXPECT_EQ(p.RefererSelect, 3);
  EXPECT_EQ(p.Referer, "Ref");
  // The new proxy goes to the end, and the fixed "ランダム" row is not written to the file.
  EXPECT_EQ(ReadList("ProxyList"), "127.0.0.1:8080\r127.0.0.1:8081\r10.0.0.1:3128\r");
  EXPECT_EQ(ReadList("RefererList"),
            "http://example.jp/一/\rhttp://example.jp/二/\rhttp://ref.example/\r");
  EXPECT_EQ(ReadList("AuthorizationList"),
            "http://a.example/\tuser\tp@ss\rhttp://c.example/\tidwith tab\tpw\r");
}

TEST_F(KankyouRoundTripTest, CancelChangesNothing) {
  const std::string before = prefs::ComposePrefFile(myglobal::Pref);
  auto w = Open();
  w->CheckBox23->SetValue(false);
  w->PushButton4->Action();
  w->PushButton2->Action();
  EXPECT_EQ(prefs::ComposePrefFile(myglobal::Pref), before);
  // The blank line and the mixed line ends are still there, so Cancel did not rewrite the file in
  // its tidy form.
  EXPECT_EQ(ReadList("ProxyList"), "127.0.0.1:8080\r\n\r\n127.0.0.1:8081\r");
}

// A list of proxies pasted with any line ends: each line its own entry, in order.
TEST_F(KankyouRoundTripTest, PastedProxiesBecomeOneEntryALine) {
  auto w = Open();
  // Four entries with three kinds of line end. The \r\n pair has to count as one break, and the
  // last \n must not add an empty entry.
  pf::SetClipboardText("10.0.0.1:1\n10.0.0.2:2\r\n10.0.0.3:3\r10.0.0.4:4\n");
  // A real key press sends the text through the field's own paste handling, which setting the text
  // directly would bypass.
  QTest::keyClick(w->EditField6->Widget(), Qt::Key_V, Qt::ControlModifier);
  w->PushButton4->Action();
  std::vector<std::string> rows;
  for (int r = 0; r < w->PopupMenu4->ListCount(); ++r) rows.push_back(w->PopupMenu4->List(r));
  // Seven rows: the fixed one, the two stored proxies and the four pasted ones, added by a single
  // press.
  EXPECT_EQ(rows,
            (std::vector<std::string>{"ランダム", "127.0.0.1:8080", "127.0.0.1:8081", "10.0.0.1:1",
                                      "10.0.0.2:2", "10.0.0.3:3", "10.0.0.4:4"}));
  EXPECT_EQ(w->EditField6->Text(), "");
}

}  // namespace
