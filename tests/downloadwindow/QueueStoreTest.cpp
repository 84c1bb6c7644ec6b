// The item store, the intake, the promotion of the next item and the upkeep of the queue, on a
// real headless window.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <string>
#include <vector>

#include "WindowFixture.h"
#include "app/S_WindowText.h"
#include "app/myglobal.h"
#include "downloadwindow/ItemStore.h"
#include "downloadwindow/QueueHooks.h"
#include "support/RunUntil.h"
#include "support/ScriptedHttpServer.h"
#include "windows/info/InfoWindow.h"

namespace {

// Opens the queue's own steps to the test.
class QueueWindow : public DownloadWindow {
 public:
  using DownloadWindow::BevelButton1_Action;
  using DownloadWindow::MP_MemURL;
  using DownloadWindow::MP_SameFileName;
  using DownloadWindow::MP_SelDelete;
  using DownloadWindow::MP_TotalCountInfo;
  using DownloadWindow::MP_URLhokan;
  using DownloadWindow::p_InfoWindow;
};

class QueueStore : public WindowFixture {
 protected:
  void SetUp() override {
    WindowFixture::SetUp();
    myglobal::Pref.URLTranslation = 1;
    myglobal::Pref.URLTranslationTiming = 1;
    w_ = pf::NewWindow<QueueWindow>();
  }
  std::string Field(const std::string& key, int n) const {
    return w_->p_ListInfo->Lookup(ItemStore::Key(key, n), std::string("<absent>"));
  }
  std::vector<std::string> Rows() const {
    std::vector<std::string> rows;
    for (int r = 0; r < w_->ListBox1->ListCount(); ++r) {
      rows.push_back(w_->ListBox1->Cell(r, 0) + " " + w_->ListBox1->Cell(r, 1));
    }
    return rows;
  }

  pf::Ref<QueueWindow> w_;
};

TEST_F(QueueStore, BatchBecomesCurrentItemAndQueueRows) {
  w_->MP_ReadDownloadList(std::string(" http://a/1 \r\nttp://a/2\rHTTPS://a/3\rnoscheme\r\r") +
                              '\0' + "ftp://a/4\rmms://a/5\r",
                          "", false);
  EXPECT_EQ(w_->EditField1->Text(), "http://a/1");
  EXPECT_EQ(w_->p_StageIndex, "1");
  EXPECT_EQ(Rows(), (std::vector<std::string>{"http://a/2 2", "HTTPS://a/3 3", "ftp://a/4 4"}));
  EXPECT_EQ(Field("1", 0), "http://a/1");
  EXPECT_EQ(Field("1", 3), "1");
  EXPECT_EQ(Field("1", 4), "0");
  EXPECT_EQ(Field("1", 7), "<absent>");
  EXPECT_EQ(Field("2", 0), "http://a/2");
  EXPECT_EQ(w_->StaticText6->Text(), "4");

  // The same URL again is a new item with a new key; a referer is stored with it.
  w_->MP_ReadDownloadList("http://a/1", "http://ref/", false);
  EXPECT_EQ(w_->ListBox1->Cell(3, 1), "5");
  EXPECT_EQ(Field("5", 7), "http://ref/");
}

// Translation at intake: a translated batch takes what the scripts give, without a scheme
// test; without scripts the lines keep the scheme filter.
TEST_F(QueueStore, TranslationAtIntake) {
  myglobal::Pref.URLTranslationTiming = 0;
  w_->MP_ReadDownloadList("noscheme\rhttp://a/1", "", false);
  EXPECT_EQ(w_->EditField1->Text(), "http://a/1");
  EXPECT_EQ(w_->ListBox1->ListCount(), 0);

  auto previous = QueueHooks::SetTranslator(
      [](DownloadWindow&, const std::string& url, std::string& names, std::string& referer) {
        QueueHooks::Translation t;
        if (url == "http://b/two") {
          t.result = "http://b/x\rhttp://b/y";
          names = "x.bin\ry.bin";
          referer = "http://b/";
        } else {
          t.result = url;
        }
        return t;
      });
  w_->MP_ReadDownloadList("ftp://b/two\rplain", "", false);
  QueueHooks::SetTranslator(previous);
  EXPECT_EQ(Rows(), (std::vector<std::string>{"http://b/x 2", "http://b/y 3", "plain 4"}));
  EXPECT_EQ(Field("3", 20), "y.bin");
  EXPECT_EQ(Field("3", 7), "http://b/");
  EXPECT_EQ(Field("4", 7), "http://b/");  // a returned referer holds for the rest of the batch
}

// Translation just before the download: the first URL becomes the item, the others join the
// end of the queue; a translation that gives nothing skips the item with its log lines.
TEST_F(QueueStore, TranslationAtTheStart) {
  QTemporaryDir dir;
  myglobal::Pref.DLFolder = dir.path().toStdString();
  myglobal::Pref.ErrorLogCheck = 1;
  auto previous = QueueHooks::SetTranslator(
      [](DownloadWindow&, const std::string& url, std::string&, std::string&) {
        QueueHooks::Translation t;
        if (url == "http://t/many") t.result = "http://127.0.0.1:9/a\rhttp://127.0.0.1:9/b";
        return t;
      });
  w_->MP_ReadDownloadList("http://t/many\rhttp://t/none", "", false);
  w_->MP_StartPush();
  EXPECT_EQ(w_->EditField1->Text(), "http://127.0.0.1:9/a");
  EXPECT_EQ(Field("1", 0), "http://127.0.0.1:9/a");
  EXPECT_EQ(Rows(), (std::vector<std::string>{"http://t/none 2", "http://127.0.0.1:9/b 3"}));
  w_->MP_StartPush();  // stop
  w_->ListBox1->RemoveRow(1);
  w_->EditField1->SetText("");
  w_->MP_StartPush();
  ASSERT_TRUE(test::RunUntil([&] { return !w_->MP_QueueRunning(); }));
  QueueHooks::SetTranslator(previous);
  EXPECT_NE(myglobal::g_ErrorLog.find("Download Error -  http://t/none    アドレス変換失敗"),
            std::string::npos);
  EXPECT_EQ(w_->StaticText4->Text(), "アドレス変換失敗");
  EXPECT_EQ(w_->EditField1->Text(), "");
}

TEST_F(QueueStore, SequenceRangesExpandThroughTheHook) {
  auto previous = QueueHooks::SetSequenceExpander(
      [](const std::string& line, std::vector<std::string>& list, int) -> std::string {
        if (line.find('[') == std::string::npos) return line;
        for (const char* s : {"http://a/1", "ttp://a/2", "gopher://a/3"}) list.push_back(s);
        return "";
      });
  w_->MP_ReadDownloadList("http://a/[1-3]", "", false);
  QueueHooks::SetSequenceExpander(previous);
  EXPECT_EQ(w_->EditField1->Text(), "http://a/1");
  EXPECT_EQ(Rows(), (std::vector<std::string>{"http://a/2 2"}));
}

TEST_F(QueueStore, AUrlPastSixtyFourKibIsRefusedAndTheRestOfItsBatchKept) {
  myglobal::Pref.ErrorLogCheck = 1;
  myglobal::g_ErrorLog.clear();
  const std::string longest = "http://u:secret@h/" + std::string(65536 - 18, 'x');
  ASSERT_EQ(longest.size(), 65536u);
  // A line made longer by its expansion is refused too.
  auto previous = QueueHooks::SetSequenceExpander(
      [&](const std::string& line, std::vector<std::string>& list, int) -> std::string {
        if (line != "http://grow/[1-2]") return line;
        list = {"http://a/3", longest + "y"};
        return "";
      });
  w_->MP_ReadDownloadList(
      "http://a/1\r" + longest + "y\r" + longest + "\rhttp://grow/[1-2]\rhttp://a/2", "", false);
  QueueHooks::SetSequenceExpander(previous);
  EXPECT_EQ(w_->EditField1->Text(), "http://a/1");
  ASSERT_EQ(w_->ListBox1->ListCount(), 3);
  EXPECT_EQ(Field("2", 0), longest);
  EXPECT_EQ(Field("3", 0), "http://a/3");
  EXPECT_EQ(Field("4", 0), "http://a/2");
  const std::string& log = myglobal::g_ErrorLog;
  EXPECT_NE(log.find("a URL of 65537 bytes, over 65536, was not queued: http://h/xxx"),
            std::string::npos)
      << log.substr(0, 300);
  EXPECT_EQ(log.find("secret"), std::string::npos);
  EXPECT_LT(log.size(), 1000u);
}

TEST_F(QueueStore, PasswordsStayOutOfTheListButReachTheTransfer) {
  w_->MP_ReadDownloadList("http://a/first\rhttp://user:secret@a/file", "", false);
  EXPECT_EQ(w_->ListBox1->Cell(0, 0), "http://a/file");
  EXPECT_EQ(Field("2", 0), "http://user:secret@a/file");
  w_->EditField1->SetText("");
  ASSERT_TRUE(w_->MP_URLhokan());
  EXPECT_EQ(w_->EditField1->Text(), "http://user:secret@a/file");
}

TEST_F(QueueStore, PromotionDropsTheFinishedRecordAndRepairsTheScheme) {
  w_->MP_ReadDownloadList("http://a/1\rhttp://a/3", "", false);
  // A row whose scheme was mangled after it was queued (the intake refuses such lines).
  w_->ListBox1->InsertRow(0, "hxxp://a/2");
  w_->ListBox1->SetCell(0, 1, "2b");
  w_->p_ListInfo->Value(ItemStore::Key("2b", 0), std::string("hxxp://a/2"));
  // A URL in the field stays; only the repair runs.
  ASSERT_TRUE(w_->MP_URLhokan());
  EXPECT_EQ(w_->p_StageIndex, "1");
  EXPECT_EQ(Field("1", 0), "http://a/1");

  w_->EditField1->SetText("");
  ASSERT_TRUE(w_->MP_URLhokan());
  EXPECT_EQ(w_->EditField1->Text(), "http://a/2");
  EXPECT_EQ(w_->p_StageIndex, "2b");
  EXPECT_EQ(Field("1", 0), "<absent>");
  EXPECT_EQ(Field("2b", 0), "hxxp://a/2");  // the record keeps what was queued
  EXPECT_EQ(w_->ListBox1->ListCount(), 1);

  w_->EditField1->SetText("");
  ASSERT_TRUE(w_->MP_URLhokan());
  w_->EditField1->SetText("");
  EXPECT_FALSE(w_->MP_URLhokan());
  EXPECT_EQ(w_->p_StageIndex, "2");
  EXPECT_EQ(w_->p_ListInfo->Count(), 0u);
}

TEST_F(QueueStore, KeysNeverMeetARestoredRecord) {
  // A restored list brings records under keys the new counter will draw again.
  w_->p_ListInfo->Value(ItemStore::Key("1", 0), std::string("http://old/1"));
  w_->p_ListInfo->Value(ItemStore::Key("1", 3), std::string("1"));
  w_->p_ListInfo->Value(ItemStore::Key("2", 3), std::string("2"));
  w_->EditField1->SetText("http://old/1");
  w_->p_StageIndex = "1";
  w_->MP_ReadDownloadList("http://new/a", "", false);
  EXPECT_EQ(w_->ListBox1->Cell(0, 1), "3");
  EXPECT_EQ(Field("1", 0), "http://old/1");
}

TEST_F(QueueStore, DeletedRowsTakeTheirRecords) {
  w_->MP_ReadDownloadList("http://a/0\rhttp://a/1\rhttp://a/2\rhttp://a/3", "", false);
  w_->ListBox1->SetSelected(0, true);
  w_->ListBox1->SetSelected(1, true);
  w_->MP_SelDelete();
  EXPECT_EQ(Rows(), (std::vector<std::string>{"http://a/3 4"}));
  EXPECT_EQ(Field("2", 0), "<absent>");
  EXPECT_EQ(Field("3", 0), "<absent>");
  EXPECT_EQ(Field("4", 0), "http://a/3");
  EXPECT_EQ(w_->StaticText6->Text(), "2");
  // Every row at once: the records go as well.
  w_->ListBox1->SetSelected(0, true);
  w_->MP_SelDelete();
  EXPECT_EQ(w_->ListBox1->ListCount(), 0);
  EXPECT_EQ(Field("4", 0), "<absent>");
  EXPECT_EQ(Field("1", 0), "http://a/0");  // the current item is never touched
}

// Nothing to start is nothing failed: the status stays as it was.
TEST_F(QueueStore, StartWithNothingToDoLeavesTheStatus) {
  const std::string before = w_->StaticText4->Text();
  w_->MP_StartPush();
  EXPECT_EQ(w_->StaticText4->Text(), before);
  EXPECT_FALSE(w_->MP_QueueRunning());
  // The idle caption is the window's start text (set when it opened).
  EXPECT_EQ(w_->PushButton1->Caption(), S_WindowText::DownloadWindow_PushButton());
}

TEST_F(QueueStore, FreeNumberedNames) {
  QTemporaryDir dir;
  const pf::FolderItem folder(dir.path().toStdString());
  for (const char* name : {"photo.jpg", "photo1.jpg", "README", "archive.tar.gz", ".htaccess"}) {
    QFile f(dir.path() + "/" + name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  }
  EXPECT_EQ(w_->MP_SameFileName("photo.jpg", folder), "photo2.jpg");
  EXPECT_EQ(w_->MP_SameFileName("README", folder), "README1");
  EXPECT_EQ(w_->MP_SameFileName("archive.tar.gz", folder), "archive.tar1.gz");
  EXPECT_EQ(w_->MP_SameFileName(".htaccess", folder), "1.htaccess");
  // A link is a taken name too; without a folder no name is free.
  ASSERT_EQ(::symlink("/nonexistent", (dir.path() + "/photo2.jpg").toUtf8().constData()), 0);
  EXPECT_EQ(w_->MP_SameFileName("photo.jpg", folder), "photo3.jpg");
  EXPECT_EQ(w_->MP_SameFileName("x.bin", pf::FolderItem()), "");
}

// The information button probes the current item and shows the answer; it starts nothing.
TEST_F(QueueStore, InformationButtonShowsTheProbe) {
  InfoWindow::Install();
  QTemporaryDir dir;
  myglobal::Pref.DLFolder = dir.path().toStdString();
  test::ScriptedHttpServer server;
  server.Add(test::Script::Answer("HTTP/1.1 302 Found\r\nLocation: /b.bin\r\n\r\n"));
  server.Add(test::Script::Answer("HTTP/1.1 200 OK\r\nContent-Length: 1048576\r\n\r\n"));
  server.SetFallback(test::Script::Answer("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n"));

  w_->BevelButton1_Action(*w_->BevelButton1);  // nothing to probe: nothing happens
  EXPECT_FALSE(w_->p_InfoWindow);
  EXPECT_FALSE(w_->ChasingArrows1->Visible());

  w_->MP_ReadDownloadList(server.Url("/a") + "\r" + server.Url("/c"), "", false);
  w_->BevelButton1_Action(*w_->BevelButton1);
  EXPECT_TRUE(w_->ChasingArrows1->Visible());
  ASSERT_TRUE(test::RunUntil([&] { return bool(w_->p_InfoWindow); }));
  InfoWindow& info = *w_->p_InfoWindow.As<InfoWindow>();
  EXPECT_EQ(info.EditField1->Text(), server.Url("/b.bin"));
  EXPECT_EQ(info.StaticText6->Text(), "ダウンロード可能です");
  EXPECT_EQ(info.StaticText2->Text(), "b.bin");
  EXPECT_EQ(info.StaticText4->Text(), "1,024 KB");
  EXPECT_NE(info.EditField2->Text().find("302 Found"), std::string::npos);
  EXPECT_FALSE(w_->ChasingArrows1->Visible());
  EXPECT_FALSE(w_->MP_QueueRunning());
  // The replace button puts the final URL into the current item.
  info.PushButton2_Action(*info.PushButton2);
  EXPECT_EQ(w_->EditField1->Text(), server.Url("/b.bin"));
  EXPECT_EQ(Field("1", 0), server.Url("/b.bin"));

  // A failure shows its status and "None"; the queue stays as it was. (A press while the
  // probe is still connected would abort it instead.)
  ASSERT_TRUE(test::RunUntil([&] { return !w_->InfoDownloadSocket2->ConnectionCheck; }));
  w_->EditField1->SetText(server.Url("/c"));
  const pf::Ref<pf::Window> first = w_->p_InfoWindow;
  w_->BevelButton1_Action(*w_->BevelButton1);
  ASSERT_TRUE(test::RunUntil([&] { return w_->p_InfoWindow != first; }));
  const pf::Ref<InfoWindow> second = w_->p_InfoWindow.As<InfoWindow>();
  EXPECT_EQ(second->StaticText6->Text(), "<404> Error");
  EXPECT_EQ(second->StaticText4->Text(), "None");
  EXPECT_EQ(w_->ListBox1->ListCount(), 1);
}

// A cancelled folder question ends the information press only; at the start of an item it
// gives the item up with its history line and the queue goes on.
TEST_F(QueueStore, CancelledFolderQuestion) {
  myglobal::Pref.DLFolderCheck = 1;
  myglobal::Pref.Log_kiroku = 1;
  myglobal::Pref.ErrorLogCheck = 1;
  w_->MP_ReadDownloadList("http://127.0.0.1:9/a\rhttp://127.0.0.1:9/b", "", false);
  responder_->Push(pf::DialogAnswer::Cancel());
  w_->BevelButton1_Action(*w_->BevelButton1);
  EXPECT_EQ(w_->EditField1->Text(), "http://127.0.0.1:9/a");
  EXPECT_EQ(w_->ListBox1->ListCount(), 1);

  w_->MP_StartPush();  // both questions cancelled by the responder
  ASSERT_TRUE(test::RunUntil([&] { return w_->StaticText4->Text() == "ダウンロード完了"; }));
  EXPECT_EQ(w_->EditField1->Text(), "");
  int cancelled = 0;
  for (size_t at = 0; (at = myglobal::g_ErrorLog.find("保存キャンセル", at)) != std::string::npos;
       ++at)
    ++cancelled;
  EXPECT_EQ(cancelled, 2);
}

// At the end of the queue the window closes itself when asked to.
TEST_F(QueueStore, WindowClosesAtTheEndOfTheQueue) {
  myglobal::Pref.DLendWindowClose = 1;
  w_->MP_ReadDownloadList("http://127.0.0.1:9/a", "", false);  // no folder: it fails at once
  w_->MP_StartPush();
  EXPECT_EQ(w_->StaticText4->Text(), "ダウンロードフォルダ不明");
  ASSERT_TRUE(test::RunUntil([&] { return !w_->ListBox1.Exists(); }, 4000));
}

// The URL history keeps twenty rows, newest last, a repeat once, and no password.
TEST_F(QueueStore, UrlHistory) {
  pf::PopupMenu& history = *w_->PopupMenu1;
  for (int i = 0; i < 21; ++i) w_->MP_MemURL("http://h/" + std::to_string(i));
  ASSERT_EQ(history.ListCount(), 20);
  EXPECT_EQ(history.List(0), "http://h/1");
  EXPECT_EQ(history.List(19), "http://h/20");
  w_->MP_MemURL("HTTP://H/20");  // the oldest goes, nothing comes
  EXPECT_EQ(history.ListCount(), 19);
  w_->MP_MemURL("http://user:pw@h/x");
  EXPECT_EQ(history.List(history.ListCount() - 1), "http://h/x");
  EXPECT_TRUE(history.Enabled());
}

// While the queue runs the counter tells which item of how many is being fetched.
TEST_F(QueueStore, ItemCounter) {
  std::string batch;
  for (int i = 0; i < 10; ++i) batch += "http://c/" + std::to_string(i) + "\r";
  w_->MP_ReadDownloadList(batch, "", false);
  EXPECT_EQ(w_->StaticText6->Text(), "10");
  w_->p_Run.Enter(ItemRun::Phase::Single);
  w_->MP_TotalCountInfo(true);
  EXPECT_EQ(w_->StaticText6->Text(), "1/10");
  for (int i = 0; i < 2; ++i) {
    w_->EditField1->SetText("");
    ASSERT_TRUE(w_->MP_URLhokan());
  }
  w_->MP_TotalCountInfo(false);
  EXPECT_EQ(w_->StaticText6->Text(), "3/10");
  w_->MP_ReadDownloadList("http://c/new", "", false);  // recounts: 8 rows and the current item
  EXPECT_EQ(w_->StaticText6->Text(), "1/9");
  w_->p_Run.Enter(ItemRun::Phase::Idle);
}

}  // namespace
