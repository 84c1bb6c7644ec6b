// The run of an item through a real headless window, on the socket and the curl back end: what
// comes while the item waits for its retry (keys in the URL field, a URL from outside with the
// automatic start, the Download button, the window's close) is answered by that wait. The item
// is retried as itself, from its own partial file, and what came is queued behind it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "WindowFixture.h"
#include "app/LogModule.h"
#include "app/myglobal.h"
#include "downloadwindow/ItemStore.h"
#include "platform/text/Base64.h"
#include "prefs/PreferenceFolder.h"
#include "support/FileBytes.h"
#include "support/RandomData.h"
#include "support/RangedAnswer.h"
#include "support/RunUntil.h"
#include "support/ScriptedHttpServer.h"

namespace {

using test::ReadAll;

constexpr int64_t kCut = 3;

// Serves the files of `bodies` by path. The first whole request of `cutPath` gets its head and
// kCut bytes, then the connection ends as `cut` says (held open: a stall the client's time-out
// ends); every other request gets what it asks for. With a login, a request without it is refused.
// "/moved.bin" leads to "/f.bin" within the origin.
class CutOnceServer {
 public:
  CutOnceServer(std::vector<std::pair<std::string, std::string>> bodies, std::string cutPath,
                std::string login = "", test::End cut = test::End::KeepOpen)
      : bodies_(std::move(bodies)),
        cutPath_(std::move(cutPath)),
        login_(std::move(login)),
        cut_(cut) {
    server_.SetResponder([this](const std::string& head) { return Answer(head); });
  }
  std::string Url(const std::string& path, const std::string& userInfo = "") const {
    return "http://" + userInfo + "127.0.0.1:" + std::to_string(server_.Port()) + path;
  }
  std::vector<std::string> Heads() {
    std::lock_guard lock(mutex_);
    return heads_;
  }

 private:
  test::Script Answer(const std::string& head) {
    std::lock_guard lock(mutex_);
    heads_.push_back(head);
    const std::string path =
        head.substr(head.find(' ') + 1, head.find(' ', head.find(' ') + 1) - head.find(' ') - 1);
    if (!login_.empty() && head.find("\r\nAuthorization: Basic " + pf::EncodeBase64MBS(login_) +
                                     "\r\n") == std::string::npos)
      return test::Script::Answer(
          "HTTP/1.1 401 Unauthorized\r\nWWW-Authenticate: Basic realm=\"r\"\r\n"
          "Content-Length: 0\r\n\r\n");
    if (path == "/moved.bin")
      return test::Script::Answer("HTTP/1.1 302 Found\r\nLocation: " + Url("/f.bin") +
                                  "\r\nContent-Length: 0\r\n\r\n");
    for (const auto& [p, body] : bodies_) {
      if (p != path) continue;
      if (head.rfind("HEAD ", 0) == 0)
        return test::Script::Answer(
            "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n");
      const auto [from, to] = test::RangeOf(head, static_cast<int64_t>(body.size()));
      if (p == cutPath_ && from <= 0 && ++whole_ == 1) {
        return test::Ranged(
            head, body, [](int64_t) { return kCut; }, cut_);
      }
      return test::Ranged(head, body, [](int64_t) { return INT64_MAX; });
    }
    return test::Script::Answer("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n");
  }

  test::ScriptedHttpServer server_;
  std::mutex mutex_;
  std::vector<std::pair<std::string, std::string>> bodies_;
  std::string cutPath_;
  std::string login_;
  test::End cut_;
  int whole_ = 0;
  std::vector<std::string> heads_;
};

class RunPhaseRoad : public WindowFixture, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    WindowFixture::SetUp();
    if (Curl() && QStandardPaths::findExecutable("curl").isEmpty())
      GTEST_SKIP() << "curl is not installed";
    ASSERT_TRUE(folder_.isValid());
    prefa& p = myglobal::Pref;
    p.DLFolder = folder_.path().toStdString();
    p.Retry = 2;
    p.TimeOut = 1;  // the stall after the cut is a time-out soon
    p.HTTP11Connection = 1;
    p.Log_kiroku = 1;
    p.ErrorLogCheck = 1;
    p.bunkatuDL = 1;  // one connection: the retry goes on with the partial file
    p.SameFileName = 0;
  }
  bool Curl() const { return GetParam(); }
  pf::Ref<DownloadWindow> Shown() {
    pf::Ref<DownloadWindow> w = Open();
    w->Show();
    w->CheckBox2->SetValue(Curl());  // "cURL"
    return w;
  }
  std::string File(const std::string& name) const {
    return ReadAll(folder_.path().toStdString() + "/" + name);
  }
  // "分割DL" ticked or not by a click: unticked, the item goes over one connection without a
  // probe.
  static void SetSplit(DownloadWindow& w, bool split) {
    if (w.CheckBox1->Value() != split) QTest::mouseClick(w.CheckBox1->Widget(), Qt::LeftButton);
    ASSERT_EQ(w.CheckBox1->Value(), split);
  }
  static bool Waits(DownloadWindow& w) {
    return test::RunUntil([&] { return w.RetryTimer->Mode() != pf::Timer::kOff; }, 30000);
  }
  static void Type(DownloadWindow& w, const std::string& text) {
    w.EditField1->SetFocus();
    QWidget* field = w.EditField1->Widget();
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(field, QString::fromStdString(text));
  }
  static std::string HistoryText() {
    const pf::FolderItem logs = LogModule::MP_HistoryFolder(false);
    return logs.IsNil() ? std::string() : ReadAll(logs.Child("backuplog.txt").NativePath());
  }

  QTemporaryDir folder_;
};

TEST_P(RunPhaseRoad, WhatComesInTheRetryWaitLeavesTheWaitingItemItself) {
  enum class Event { Keys, Outside, Stop, Close };
  struct Case {
    const char* what;
    Event event;
  };
  const std::string a = test::RandomBytes(0, 30000, 61);
  const std::string b = test::RandomBytes(0, 30000, 62);
  for (const Case& c : {
           Case{"a URL typed into the field", Event::Keys},
           Case{"a URL from outside, the automatic start's timer", Event::Outside},
           Case{"the Download button stops the wait", Event::Stop},
           Case{"the window's close, then the list read again", Event::Close},
       }) {
    SCOPED_TRACE(c.what);
    QDir(folder_.path()).removeRecursively();
    QDir().mkpath(folder_.path());
    LogModule::MG_BackuplogDelete();
    prefa& p = myglobal::Pref;
    p.AutoDL = c.event == Event::Outside ? 1 : 0;
    p.SDLwindowListSave = c.event == Event::Close ? 1 : 0;
    // The automatic start comes after 5 s: the wait lasts beyond it. Elsewhere a retry that
    // starts before the event only moves it to another phase that answers alike.
    p.ReTryTimerTicks = c.event == Event::Outside ? 9000 : 3000;
    CutOnceServer server({{"/a.bin", a}, {"/b.bin", b}}, "/a.bin");
    const std::string urlA = server.Url("/a.bin");
    const std::string urlB = server.Url("/b.bin");
    pf::Ref<DownloadWindow> w = Shown();
    SetSplit(*w, false);  // no probe: the one request is cut
    w->MP_ReadDownloadList(urlA, "", false);
    w->PushButton1->Push();
    ASSERT_TRUE(Waits(*w));
    EXPECT_EQ(w->EditField1->Text(), urlA);
    EXPECT_TRUE(w->EditField1->ReadOnly());
    std::vector<std::string> results = {"OK"};
    std::vector<std::pair<std::string, std::string>> files = {{"a.bin", a}};
    switch (c.event) {
      case Event::Keys:
        Type(*w, urlB);
        EXPECT_EQ(w->EditField1->Text(), urlA);
        break;
      case Event::Outside:
        w->MP_ReadDownloadList(urlB, "", false);
        ASSERT_EQ(w->ListBox1->ListCount(), 1);
        ASSERT_TRUE(
            test::RunUntil([&] { return w->AutoDownloadTimer->Mode() == pf::Timer::kOff; }, 30000));
        // The start timer found the item waiting or running, and left it so.
        EXPECT_EQ(w->PushButton1->Caption(), "中止");
        results.push_back("OK");
        files.push_back({"b.bin", b});
        break;
      case Event::Stop:
        w->PushButton1->Push();
        EXPECT_EQ(w->RetryTimer->Mode(), pf::Timer::kOff);
        EXPECT_EQ(w->PushButton1->Caption(), "ダウンロード");
        EXPECT_EQ(w->EditField1->Text(), urlA);
        EXPECT_FALSE(w->EditField1->ReadOnly());
        test::RunFor(200);
        EXPECT_TRUE(HistoryResults().empty());
        w->PushButton1->Push();  // the same item again
        break;
      case Event::Close: {
        const int number = w->p_SDLwindowCount;
        w->TryClose(false);
        EXPECT_TRUE(HistoryResults().empty());
        const std::string list = ReadAll(prefs::PreferenceFolder::Find()
                                             .Child("SDLlist_" + std::to_string(number))
                                             .NativePath());
        EXPECT_NE(list.find(urlA), std::string::npos) << list;
        w = Shown();
        w->MP_ListRead(std::to_string(number));
        SetSplit(*w, false);
        EXPECT_EQ(w->EditField1->Text(), urlA);
        w->PushButton1->Push();
        break;
      }
    }
    ASSERT_TRUE(QueueIdle(*w, 60000));
    EXPECT_EQ(HistoryResults(), results);
    for (const auto& [name, body] : files) EXPECT_TRUE(File(name) == body) << name;
    if (c.event != Event::Outside) {
      EXPECT_FALSE(QFileInfo::exists(folder_.path() + "/b.bin"));
    }
    // The retry went on from the cut, with the item's own URL.
    bool resumed = false;
    for (const std::string& head : server.Heads())
      resumed =
          resumed || (head.find("GET /a.bin ") == 0 &&
                      head.find("Range: bytes=" + std::to_string(kCut) + "-") != std::string::npos);
    EXPECT_TRUE(resumed);
    w->Close();
  }
}

// Keys typed while the item is probed, or while its one connection waits for the head, go
// nowhere: the field shows the item until it ends, and the item ends as itself.
TEST_P(RunPhaseRoad, KeysTypedWhileTheItemIsProbedOrFetchedGoNowhere) {
  myglobal::Pref.TimeOut = 30;  // only a hang: the head is held while the keys come
  const std::string body = test::RandomBytes(0, 30000, 65);
  for (const bool probed : {true, false}) {
    SCOPED_TRACE(probed ? "probed" : "over one connection");
    QDir(folder_.path()).removeRecursively();
    QDir().mkpath(folder_.path());
    LogModule::MG_BackuplogDelete();
    std::atomic<bool> go{false};
    test::ScriptedHttpServer server;
    server.SetResponder([&](const std::string& head) {
      test::Script s = test::Ranged(head, body, [](int64_t) { return INT64_MAX; });
      s.replies.front().until = [&] { return go.load(); };
      return s;
    });
    const std::string url = server.Url("/k.bin");
    pf::Ref<DownloadWindow> w = Shown();
    SetSplit(*w, probed);
    w->MP_ReadDownloadList(url, "", false);
    w->PushButton1->Push();
    ASSERT_TRUE(test::RunUntil([&] { return server.Connections() > 0; }, 30000));
    ASSERT_EQ(w->p_Run.Current(), probed ? ItemRun::Phase::Probing : ItemRun::Phase::Single);
    Type(*w, server.Url("/other.bin"));
    EXPECT_EQ(w->EditField1->Text(), url);
    go = true;
    ASSERT_TRUE(QueueIdle(*w, 60000));
    EXPECT_EQ(HistoryResults(), std::vector<std::string>{"OK"});
    EXPECT_TRUE(File("k.bin") == body);
    EXPECT_FALSE(QFileInfo::exists(folder_.path() + "/other.bin"));
    w->Close();
  }
}

// A login in the URL, a redirect within its origin, URL translation on and the first body cut:
// the retry, a quit in its wait and the next start all go with the URL as it was handed over,
// login and all. Neither the list on disk nor the history names where the redirect led.
TEST_P(RunPhaseRoad, TheRetryAfterARedirectKeepsTheItemsURLThroughAQuitAndAStart) {
  prefa& p = myglobal::Pref;
  p.URLTranslation = 1;
  p.URLTranslationTiming = 1;
  p.SDLwindowListSave = 1;
  p.ReTryTimerTicks = 600000;  // the quit comes in the wait
  p.bunkatuDL = 0;             // the probe asks first, and the field shows where it led
  const std::string body = test::RandomBytes(0, 30000, 63);
  CutOnceServer server({{"/f.bin", body}}, "/f.bin", "u:p@ss");
  const std::string given = server.Url("/moved.bin", "u:p%40ss@");
  pf::Ref<DownloadWindow> w = Shown();
  w->MP_ReadDownloadList(given, "", false);
  w->PushButton1->Push();
  ASSERT_TRUE(Waits(*w));
  EXPECT_EQ(w->EditField1->Text(), given);
  EXPECT_EQ(w->p_ListInfo->Lookup(ItemStore::Key(w->p_StageIndex, 0), std::string()), given);
  const int number = w->p_SDLwindowCount;
  w->TryClose(true);  // the quit
  const std::string list = ReadAll(
      prefs::PreferenceFolder::Find().Child("SDLlist_" + std::to_string(number)).NativePath());
  EXPECT_NE(list.find(given), std::string::npos) << list;
  EXPECT_EQ(list.find("/f.bin"), std::string::npos) << list;

  w = Shown();
  w->MP_ListRead(std::to_string(number));
  EXPECT_EQ(w->EditField1->Text(), given);
  w->PushButton1->Push();
  ASSERT_TRUE(QueueIdle(*w, 60000));
  EXPECT_EQ(HistoryResults(), std::vector<std::string>{"OK"});
  EXPECT_TRUE(File("f.bin") == body);
  const std::string history = HistoryText();
  EXPECT_NE(history.find(server.Url("/moved.bin")), std::string::npos) << history;
  EXPECT_EQ(history.find(server.Url("/f.bin")), std::string::npos) << history;
  EXPECT_EQ(history.find("p@ss"), std::string::npos);
  w->Close();
}

// The Download button or the window's close while the five parts are joined: the join tells
// nothing and puts no file at its name; the item comes back and ends once, whole.
TEST_P(RunPhaseRoad, AStopOrACloseInTheJoinTellsNothingAndTheItemEndsOnceLater) {
  prefa& p = myglobal::Pref;
  p.bunkatuDL = 0;
  const std::string body = test::RandomBytes(0, 700000, 64);
  test::ScriptedHttpServer server;
  server.SetResponder([&](const std::string& head) {
    return test::Ranged(head, body, [](int64_t) { return INT64_MAX; });
  });
  for (const bool close : {false, true}) {
    SCOPED_TRACE(close ? "quit" : "stopped");
    QDir(folder_.path()).removeRecursively();
    QDir().mkpath(folder_.path());
    LogModule::MG_BackuplogDelete();
    p.SDLwindowListSave = close ? 1 : 0;
    pf::Ref<DownloadWindow> w = Shown();
    SetSplit(*w, true);
    w->MP_ReadDownloadList(server.Url("/j.bin"), "", false);
    const int number = w->p_SDLwindowCount;
    // Every turn of the loop looks: the first that finds the join under way ends it.
    bool ended = false;
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, [&] {
      if (ended || w->StaticText4->Text() != "セグメントファイル結合中") return;
      ended = true;
      if (close)
        w->TryClose(true);  // the quit
      else
        w->PushButton1->Push();
    });
    look.start(0);
    w->PushButton1->Push();
    ASSERT_TRUE(test::RunUntil([&] { return ended; }, 60000));
    test::RunFor(500);  // a join that went on would have told by now
    look.stop();
    EXPECT_TRUE(HistoryResults().empty());
    EXPECT_FALSE(QFileInfo::exists(folder_.path() + "/j.bin"));
    EXPECT_TRUE(QFileInfo::exists(folder_.path() + "/~j.bin"));
    if (close) {
      w = Shown();
      w->MP_ListRead(std::to_string(number));
      SetSplit(*w, true);
    }
    EXPECT_EQ(w->EditField1->Text(), server.Url("/j.bin"));
    w->PushButton1->Push();
    ASSERT_TRUE(QueueIdle(*w, 60000));
    EXPECT_EQ(HistoryResults(), std::vector<std::string>{"OK 分割DL"});
    EXPECT_TRUE(File("j.bin") == body);
    EXPECT_FALSE(QFileInfo::exists(folder_.path() + "/~j.bin"));
    EXPECT_FALSE(QFileInfo::exists(folder_.path() + "/j1.bin"));
    w->Close();
  }
}

// A failed item's line names its own file, never the one the item before it saved.
TEST_P(RunPhaseRoad, AFailedItemsLineNamesNoEarlierItemsFile) {
  myglobal::Pref.Retry = 0;
  test::ScriptedHttpServer server;
  server.SetResponder([](const std::string& head) {
    if (head.find(" /one.txt ") != std::string::npos)
      return test::Script::Answer("HTTP/1.1 200 OK\r\nContent-Length: 3\r\n\r\none");
    return test::Script::Answer("", test::End::Close);  // closed before any head
  });
  pf::Ref<DownloadWindow> w = Shown();
  w->MP_ReadDownloadList(server.Url("/one.txt") + "\n" + server.Url("/two.txt"), "", false);
  w->PushButton1->Push();
  ASSERT_TRUE(QueueIdle(*w, 60000));
  const std::vector<std::string> results = HistoryResults();
  ASSERT_EQ(results.size(), 2u);
  EXPECT_EQ(results[0], "OK");
  const std::string history = HistoryText();
  const std::size_t end = history.find_first_of("\r\n");
  ASSERT_NE(end, std::string::npos);
  const std::string second = history.substr(end + 1);
  EXPECT_NE(second.find("two.txt"), std::string::npos) << history;
  EXPECT_EQ(second.find("one.txt"), std::string::npos) << history;
  w->Close();
}

INSTANTIATE_TEST_SUITE_P(BackEnds, RunPhaseRoad, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "curl" : "sockets"; });

}  // namespace
