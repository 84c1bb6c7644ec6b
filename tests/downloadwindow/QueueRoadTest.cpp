// The main road through a real headless download window, against loopback servers: URLs go
// into the queue, are probed, fetched over one connection or five, joined, verified, written
// to the history, and the queue moves on.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <csignal>
#include <functional>
#include <limits>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "WindowFixture.h"
#include "app/LogModule.h"
#include "app/WindowOpeners.h"
#include "app/myglobal.h"
#include "downloadwindow/ItemStore.h"
#include "downloadwindow/SegmentPlan.h"
#include "platform/core/Clock.h"
#include "platform/io/BinaryStream.h"
#include "platform/text/MD5.h"
#include "platform/ui/Desktop.h"
#include "support/FileBytes.h"
#include "support/LoopbackProxy.h"
#include "support/NginxFixture.h"
#include "support/RandomData.h"
#include "support/RangedAnswer.h"
#include "support/RunUntil.h"
#include "support/ScriptedHttpServer.h"
#include "transfer/PartialMark.h"

namespace {

using test::Ranged;
using test::RangeOf;
using test::ReadAll;
using test::WriteAll;

std::string Ok(const std::string& body, const std::string& extra = "") {
  return "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n" + extra +
         "\r\n" + body;
}

struct HistoryLine {
  std::string result, fileName, url, size;
};

class QueueRoad : public WindowFixture {
 protected:
  void SetUp() override {
    WindowFixture::SetUp();
    ASSERT_TRUE(folder_.isValid());
    prefa& p = myglobal::Pref;
    p.DLFolder = Folder();
    p.Retry = 2;
    p.ReTryTimerTicks = 20;
    p.TimeOut = 30;  // only a hang; a case about the time-out sets its own
    p.BunkatsuMaeCheck = 1;
    p.HTTP11Connection = 1;
    p.Log_kiroku = 1;
    p.ErrorLogCheck = 1;
    p.DownloadBufferSize = 64;
    p.URLTranslation = 1;
    p.URLTranslationTiming = 1;
    p.bunkatuDL = 1;  // a new window ticks "分割DL" from this
    window_ = Open();
    ASSERT_TRUE(window_);
  }

  std::string Folder() const { return folder_.path().toStdString(); }
  std::string File(const std::string& name) const { return ReadAll(Folder() + "/" + name); }
  bool Exists(const std::string& name) const {
    return QFile::exists(QString::fromStdString(Folder() + "/" + name));
  }

  // Queues the URLs, presses the download button and waits for the queue to end.
  bool Run(const std::vector<std::string>& urls, int timeoutMs = 20000) {
    std::string batch;
    for (const std::string& u : urls) batch += u + "\r";
    window_->MP_ReadDownloadList(batch, "", false);
    window_->PushButton1->Push();  // the user's road: the download button
    return Idle(timeoutMs);
  }
  bool Idle(int timeoutMs = 20000) {
    return test::RunUntil(
        [&] {
          return !window_->MP_QueueRunning() && window_->EditField1->Text().empty() &&
                 window_->PushButton1->Caption() == "ダウンロード";
        },
        timeoutMs);
  }

  std::vector<HistoryLine> History() const {
    const pf::FolderItem logs = LogModule::MP_HistoryFolder(false);
    std::vector<HistoryLine> lines;
    if (logs.IsNil()) return lines;
    const std::string text = ReadAll(logs.Child("backuplog.txt").NativePath());
    size_t from = 0;
    while (from < text.size()) {
      size_t end = text.find_first_of("\r\n", from);
      if (end == std::string::npos) end = text.size();
      const std::string line = text.substr(from, end - from);
      from = end + 1;
      if (line.empty()) continue;
      std::vector<std::string> f;
      size_t a = 0;
      while (true) {
        const size_t t = line.find('\t', a);
        f.push_back(line.substr(a, t == std::string::npos ? std::string::npos : t - a));
        if (t == std::string::npos) break;
        a = t + 1;
      }
      f.resize(6);
      lines.push_back({f[1], f[2], f[3], f[4]});
    }
    return lines;
  }
  std::vector<std::string> Results() const {
    std::vector<std::string> r;
    for (const HistoryLine& h : History()) r.push_back(h.result);
    return r;
  }
  std::string Status() const { return window_->StaticText4->Text(); }

  QTemporaryDir folder_;
  pf::Ref<DownloadWindow> window_;
};

// The road itself: an OK file, a 404, a file big enough to split and a file named by its
// Content-Disposition, one after another, each ending in its history line.
TEST_F(QueueRoad, QueueOfFourItemsEndsInHistoryAndFiles) {
  if (!test::NginxFixture::Available()) GTEST_SKIP() << "nginx is not installed";
  test::NginxFixture::Options o;
  o.extraServerConfig =
      "    location /cd/ { add_header Content-Disposition 'attachment; filename=\"named.bin\"'; "
      "}\n";
  test::NginxFixture nginx(o);
  ASSERT_TRUE(nginx.Ok()) << nginx.Log();
  QDir().mkpath(QString::fromStdString(nginx.DocRoot() + "/cd"));
  ASSERT_TRUE(test::WriteRandomFile(nginx.DocRoot() + "/ok.txt", 5000, 1));
  ASSERT_TRUE(test::WriteRandomFile(nginx.DocRoot() + "/big.bin", 700001, 2));
  ASSERT_TRUE(test::WriteRandomFile(nginx.DocRoot() + "/cd/get", 3000, 3));

  ASSERT_TRUE(Run(
      {nginx.Url("/ok.txt"), nginx.Url("/missing"), nginx.Url("/big.bin"), nginx.Url("/cd/get")}));
  EXPECT_EQ(Status(), "ダウンロード完了");
  const std::vector<HistoryLine> h = History();
  ASSERT_EQ(h.size(), 4u);
  EXPECT_EQ(h[0].result, "OK");
  EXPECT_EQ(h[0].fileName, "ok.txt");
  EXPECT_EQ(h[0].url, nginx.Url("/ok.txt"));
  EXPECT_EQ(h[0].size, "5 KB");
  EXPECT_EQ(h[1].result, "Error 404 Not Found");
  EXPECT_EQ(h[1].size, "");
  EXPECT_EQ(h[2].result, "OK 分割DL");
  EXPECT_EQ(h[2].fileName, "big.bin");
  EXPECT_EQ(h[3].result, "OK");
  EXPECT_EQ(h[3].fileName, "named.bin");
  EXPECT_TRUE(File("ok.txt") == test::RandomBytes(0, 5000, 1));
  EXPECT_TRUE(File("big.bin") == test::RandomBytes(0, 700001, 2));
  EXPECT_TRUE(File("named.bin") == test::RandomBytes(0, 3000, 3));
  EXPECT_FALSE(Exists("~big.bin"));
  EXPECT_FALSE(Exists("missing"));
  EXPECT_NE(myglobal::g_ErrorLog.find("Download Error - " + nginx.Url("/missing") + "    " +
                                      "404 Not Found"),
            std::string::npos);
  // The last item's record left with it; the counter names no items.
  EXPECT_EQ(window_->p_ListInfo->Count(), 0u);
}

// 512000 bytes go over one connection, one byte more is split; both arrive whole.
TEST_F(QueueRoad, SplitThresholdAndJoin) {
  if (!test::NginxFixture::Available()) GTEST_SKIP() << "nginx is not installed";
  test::NginxFixture nginx;
  ASSERT_TRUE(nginx.Ok()) << nginx.Log();
  ASSERT_TRUE(test::WriteRandomFile(nginx.DocRoot() + "/a.bin", 512000, 4));
  ASSERT_TRUE(test::WriteRandomFile(nginx.DocRoot() + "/b.bin", 512001, 5));
  ASSERT_TRUE(Run({nginx.Url("/a.bin"), nginx.Url("/b.bin")}));
  EXPECT_EQ(Results(), (std::vector<std::string>{"OK", "OK 分割DL"}));
  EXPECT_TRUE(File("a.bin") == test::RandomBytes(0, 512000, 4));
  EXPECT_TRUE(File("b.bin") == test::RandomBytes(0, 512001, 5));
}

// A split costs the server its file and little more: the probes stop after their first read on
// a narrow connection, and each segment writes the answer its check connection was given.
TEST_F(QueueRoad, SplitSendsLittleMoreThanTheFile) {
  if (!test::NginxFixture::Available()) GTEST_SKIP() << "nginx is not installed";
  test::NginxFixture nginx;
  ASSERT_TRUE(nginx.Ok()) << nginx.Log();
  const int size = 6 << 20;
  ASSERT_TRUE(test::WriteRandomFile(nginx.DocRoot() + "/big.bin", size, 20));
  ASSERT_TRUE(Run({nginx.Url("/big.bin")}));
  EXPECT_EQ(Results(), (std::vector<std::string>{"OK 分割DL"}));
  EXPECT_TRUE(File("big.bin") == test::RandomBytes(0, size, 20));
  // The probe, the range probe and one request for each segment; nginx logs a closed one late.
  test::RunUntil([&] { return nginx.SentFor("/big.bin").requests >= 7; }, 30000);
  const test::NginxFixture::Sent sent = nginx.SentFor("/big.bin");
  EXPECT_EQ(sent.requests, 7);
  // Beyond the file: the range probe's 200 bytes, the heads, and what the server's kernel took
  // for the closed first probe (some 35 KiB here, its own send buffer).
  EXPECT_LE(sent.bytes, size + 64 * 1024);
}

// A wait between items of any length the preferences hold: seconds past what a timer can count
// wait the longest a timer can.
TEST_F(QueueRoad, HugeIntervalWaitsTheLongestATimerCan) {
  test::ScriptedHttpServer server;
  server.SetFallback(test::Script::Answer(Ok("x")));
  for (const int seconds : {7, 2147484, std::numeric_limits<int32_t>::max()}) {
    SCOPED_TRACE(seconds);
    myglobal::Pref.DownloadInterval = seconds;
    window_->MP_ReadDownloadList(server.Url("/a.txt") + "\r" + server.Url("/b.txt"), "", false);
    window_->PushButton1->Push();
    ASSERT_TRUE(test::RunUntil([&] { return Status() == "次のダウンロード待ち"; }, 5000));
    EXPECT_EQ(window_->Timer_Interval->Period(),
              std::min<int64_t>(int64_t{seconds} * 1000, std::numeric_limits<int32_t>::max()));
    EXPECT_EQ(window_->Timer_Interval->Mode(), pf::Timer::kSingle);
    window_->PushButton1->Push();  // stop
    window_->ListBox1->DeleteAllRows();
    window_->EditField1->SetText("");
    ASSERT_TRUE(Idle());
  }
}

// A progress report within the start's own tick (1/60 s) has no speed and no time left yet.
TEST_F(QueueRoad, ProgressInTheStartsTickShowsNoSpeed) {
  test::ScriptedHttpServer server;
  server.SetFallback(test::Script::Answer(Ok(std::string(50000, 'p'))));
  const auto tick = [] { return std::floor(pf::Microseconds() * 60 / 1e6); };
  double startTick = -1;
  std::vector<std::string> sameTick;  // lines shown in the start's tick
  DownloadSocket& socket = *window_->DownloadSocket1;
  auto start = socket.I_DownloadStart;
  socket.I_DownloadStart = [&, start](DownloadSocket& s, double total, double from,
                                      const std::string& name) {
    if (start) start(s, total, from, name);
    startTick = tick();
  };
  auto progress = socket.I_FileSize;
  socket.I_FileSize = [&, progress](DownloadSocket& s, double total, double saved) {
    const bool same = tick() == startTick;
    if (progress) progress(s, total, saved);
    if (same && tick() == startTick) sameTick.push_back(Status());
  };
  // A loaded machine may cross a tick between the two: a few tries find one that does not.
  for (int i = 0; i < 5 && sameTick.empty(); ++i)
    ASSERT_TRUE(Run({server.Url("/p" + std::to_string(i) + ".bin")}));
  ASSERT_FALSE(sameTick.empty());
  EXPECT_EQ(sameTick.front(), "残：---     KB/s    49 KB / 49 KB");
}

// With the extension taken from the content, the history names the file as it was saved:
// the probe saw only the head, and the file got its extension once it was whole.
TEST_F(QueueRoad, HistoryNamesTheFileAsSaved) {
  myglobal::Pref.KakuchoshiSuisoku = 1;
  const std::map<std::string, std::string> bodies = {
      {"/gif.bin", "GIF89a" + std::string(40, 'g')},
      {"/zipdata", "PK\x03\x04" + std::string(40, 'z')}};
  test::ScriptedHttpServer server;
  server.SetResponder([&](const std::string& head) {
    const std::string path = head.substr(4, head.find(' ', 4) - 4);
    const std::string answer = Ok(bodies.at(path));
    // The head alone first: a probe closes before any body byte arrives.
    return test::Script{.replies = {test::Reply::Chunks(answer, {answer.size() - 46}, 100)}};
  });
  ASSERT_TRUE(Run({server.Url("/gif.bin"), server.Url("/zipdata")}));
  std::vector<std::string> names;
  for (const HistoryLine& h : History()) names.push_back(h.result + " " + h.fileName);
  EXPECT_EQ(names, (std::vector<std::string>{"OK gif.gif", "OK zipdata.zip"}));
  EXPECT_TRUE(Exists("gif.gif"));
  EXPECT_TRUE(Exists("zipdata.zip"));
}

// A split file with its expected MD5, then one with a wrong one: the mismatch is logged once
// and the next item starts once.
TEST_F(QueueRoad, SplitHashMatchAndMismatch) {
  if (!test::NginxFixture::Available()) GTEST_SKIP() << "nginx is not installed";
  test::NginxFixture nginx;
  ASSERT_TRUE(nginx.Ok()) << nginx.Log();
  ASSERT_TRUE(test::WriteRandomFile(nginx.DocRoot() + "/good.bin", 600000, 6));
  ASSERT_TRUE(test::WriteRandomFile(nginx.DocRoot() + "/bad.bin", 600000, 7));
  ASSERT_TRUE(test::WriteRandomFile(nginx.DocRoot() + "/next.txt", 10, 8));
  window_->MP_ReadDownloadList(
      nginx.Url("/good.bin") + "\r" + nginx.Url("/bad.bin") + "\r" + nginx.Url("/next.txt"), "",
      false);
  window_->p_ListInfo->Value(ItemStore::Key("1", 17),
                             pf::EncodeHex(pf::MD5(test::RandomBytes(0, 600000, 6))));
  window_->p_ListInfo->Value(ItemStore::Key("2", 17), std::string(32, '0'));
  window_->MP_StartPush();
  ASSERT_TRUE(Idle());
  EXPECT_EQ(Results(), (std::vector<std::string>{"OK 分割DL検証済", "Error ハッシュ不一致", "OK"}));
  EXPECT_TRUE(File("good.bin") == test::RandomBytes(0, 600000, 6));
  EXPECT_FALSE(Exists("bad.bin"));
  EXPECT_FALSE(Exists("~good.bin"));
  EXPECT_TRUE(File("next.txt") == test::RandomBytes(0, 10, 8));
}

// A server that ignores Range answers the range probe with the whole file: one connection.
// An HTTP/1.0 server is never split either.
TEST_F(QueueRoad, RangeIgnoredAndHttp10GoOverOneConnection) {
  const std::string body = test::RandomBytes(0, 600000, 9);
  test::ScriptedHttpServer ignores;
  ignores.SetFallback(test::Script::Answer(Ok(body)));
  test::ScriptedHttpServer old;
  old.SetFallback(test::Script::Answer("HTTP/1.0 200 OK\r\nContent-Length: 600000\r\n\r\n" + body));
  ASSERT_TRUE(Run({ignores.Url("/r.bin"), old.Url("/o.bin")}));
  EXPECT_EQ(Results(), (std::vector<std::string>{"OK", "OK"}));
  EXPECT_TRUE(File("r.bin") == body);
  EXPECT_TRUE(File("o.bin") == body);
  EXPECT_EQ(ignores.Connections(), 3);  // probe, range probe, the download
  EXPECT_EQ(old.Connections(), 2);      // probe, the download
  EXPECT_NE(ignores.Request(1).find("Range: bytes=10240-"), std::string::npos);
}

// A small file comes whole with the probe's answer: that answer is the download, and the
// server is asked once, through the same checks (the name policy numbers a taken name, the
// bytes are the length told). A file past the bound, an answer cut short before its length
// and a transfer through curl are asked for again.
TEST_F(QueueRoad, ASmallFileIsAskedForOnce) {
  if (!test::NginxFixture::Available()) GTEST_SKIP() << "nginx is not installed";
  test::NginxFixture nginx;
  ASSERT_TRUE(nginx.Ok()) << nginx.Log();
  ASSERT_TRUE(test::WriteRandomFile(nginx.DocRoot() + "/s.bin", 4096, 31));
  ASSERT_TRUE(test::WriteRandomFile(nginx.DocRoot() + "/e.bin", 0, 32));
  ASSERT_TRUE(test::WriteRandomFile(nginx.DocRoot() + "/taken.bin", 3000, 33));
  ASSERT_TRUE(test::WriteRandomFile(nginx.DocRoot() + "/m.bin", 200000, 34));
  ASSERT_TRUE(test::WriteRandomFile(nginx.DocRoot() + "/c.bin", 5000, 35));
  ASSERT_TRUE(WriteAll(Folder() + "/taken.bin", "old"));
  myglobal::Pref.SameFileName = 3;
  ASSERT_TRUE(Run(
      {nginx.Url("/s.bin"), nginx.Url("/e.bin"), nginx.Url("/taken.bin"), nginx.Url("/m.bin")}));
  window_->CheckBox2->SetValue(true);  // "cURL"
  ASSERT_TRUE(Run({nginx.Url("/c.bin")}));
  EXPECT_EQ(Results(), (std::vector<std::string>{"OK", "OK", "OK", "OK", "OK"}));
  EXPECT_TRUE(File("s.bin") == test::RandomBytes(0, 4096, 31));
  EXPECT_TRUE(Exists("e.bin"));
  EXPECT_EQ(File("e.bin"), "");
  EXPECT_EQ(File("taken.bin"), "old");
  EXPECT_TRUE(File("taken1.bin") == test::RandomBytes(0, 3000, 33));
  EXPECT_TRUE(File("m.bin") == test::RandomBytes(0, 200000, 34));
  EXPECT_TRUE(File("c.bin") == test::RandomBytes(0, 5000, 35));
  EXPECT_EQ(nginx.SentFor("/s.bin").requests, 1);
  EXPECT_EQ(nginx.SentFor("/e.bin").requests, 1);
  EXPECT_EQ(nginx.SentFor("/taken.bin").requests, 1);
  EXPECT_EQ(nginx.SentFor("/m.bin").requests, 2);
  EXPECT_EQ(nginx.SentFor("/c.bin").requests, 1);  // the probe's: curl is not run for it
  // Nothing of the run is left marked as a partial download.
  for (const auto& [name, path] : std::vector<std::pair<std::string, std::string>>{
           {"s.bin", "/s.bin"}, {"e.bin", "/e.bin"}, {"taken1.bin", "/taken.bin"}})
    EXPECT_FALSE(
        transfer::PartialMark::Owns(pf::FolderItem(Folder() + "/" + name), nginx.Url(path)))
        << name;

  // The probe's answer ends before its length: the download asks again and gets it whole.
  const std::string body = test::RandomBytes(0, 4000, 36);
  test::ScriptedHttpServer server;
  server.Add(test::Script::Answer(Ok(body).substr(0, Ok(body).size() - 3000)));
  server.SetFallback(test::Script::Answer(Ok(body)));
  window_->CheckBox2->SetValue(false);
  ASSERT_TRUE(Run({server.Url("/cut.bin")}));
  EXPECT_EQ(Results().back(), "OK");
  EXPECT_TRUE(File("cut.bin") == body);
  EXPECT_EQ(server.Connections(), 2);
}

// 404 with Retry 2 is probed three times; a 403 restarts once without the probe and is then
// retried as a download; every failure ends in one history line.
TEST_F(QueueRoad, RetriesOf404And403) {
  test::ScriptedHttpServer missing;
  missing.SetFallback(test::Script::Answer("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n"));
  test::ScriptedHttpServer forbidden;
  forbidden.SetFallback(
      test::Script::Answer("HTTP/1.1 403 Forbidden\r\nContent-Length: 0\r\n\r\n"));
  ASSERT_TRUE(Run({missing.Url("/m"), forbidden.Url("/f")}));
  EXPECT_EQ(missing.Connections(), 3);
  // Each try is probed; a 403 to the probe brings the download at once, uncounted.
  EXPECT_EQ(forbidden.Connections(), 6);
  EXPECT_EQ(Results(), (std::vector<std::string>{"Error 404 Not Found", "Error 403 Forbidden"}));
  EXPECT_EQ(Status(), "403 Forbidden");  // the last item's failure stays in view
}

// A server that never answers: code 11 after the time-out, retried, then given up.
TEST_F(QueueRoad, SilentServerTimesOut) {
  myglobal::Pref.TimeOut = 1;
  myglobal::Pref.Retry = 0;
  test::ScriptedHttpServer silent;
  silent.SetFallback({.replies = {}, .end = test::End::KeepOpen});
  ASSERT_TRUE(Run({silent.Url("/s")}, 10000));
  EXPECT_EQ(Results(), (std::vector<std::string>{"Error タイムアウト"}));
}

// A connection closed before the announced body was complete is no success: the item is
// tried again and resumes from the partial file.
TEST_F(QueueRoad, ShortBodyIsRetriedAndResumed) {
  const std::string body = test::RandomBytes(0, 100000, 10);
  test::ScriptedHttpServer server;
  myglobal::Pref.BunkatsuMaeCheck = 0;
  // The probe, a download that stops half-way, then the probe, the download that finds the
  // partial file, and its request for the rest.
  server.Add(test::Script::Answer(Ok(body)));
  server.Add(test::Script::Answer(Ok(body).substr(0, Ok(body).size() - 50000)));
  server.Add(test::Script::Answer(Ok(body)));
  server.Add(test::Script::Answer(Ok(body)));
  server.Add(test::Script::Answer(
      "HTTP/1.1 206 Partial Content\r\nContent-Range: bytes 50000-99999/100000\r\n"
      "Content-Length: 50000\r\n\r\n" +
      body.substr(50000)));
  ASSERT_TRUE(Run({server.Url("/short.bin")}));
  EXPECT_EQ(Results(), (std::vector<std::string>{"OK"})) << myglobal::g_ErrorLog;
  EXPECT_TRUE(File("short.bin") == body);
  EXPECT_NE(server.Request(4).find("Range: bytes=50000-"), std::string::npos);
}

// The retry resumes the item's own partial file also where the same-name policy would refuse
// an existing file (1) or number a new one (3); another file of the name is left alone.
TEST_F(QueueRoad, ShortBodyResumesItsOwnPartialUnderEveryPolicy) {
  const std::string body = test::RandomBytes(0, 100000, 20);
  myglobal::Pref.BunkatsuMaeCheck = 0;
  for (int policy : {1, 3}) {
    SCOPED_TRACE(policy);
    myglobal::Pref.SameFileName = policy;
    QFile::remove(QString::fromStdString(Folder() + "/own.bin"));
    QFile::remove(QString::fromStdString(Folder() + "/own1.bin"));
    QFile::remove(
        QString::fromStdString(LogModule::MP_HistoryFolder(false).NativePath() + "/backuplog.txt"));
    if (policy == 3) {
      ASSERT_TRUE(WriteAll(Folder() + "/own.bin", "old"));
    }
    test::ScriptedHttpServer server;
    server.Add(test::Script::Answer(Ok(body)));
    server.Add(test::Script::Answer(Ok(body).substr(0, Ok(body).size() - 50000)));
    server.Add(test::Script::Answer(Ok(body)));
    server.Add(test::Script::Answer(Ok(body)));
    server.Add(test::Script::Answer(
        "HTTP/1.1 206 Partial Content\r\nContent-Range: bytes 50000-99999/100000\r\n"
        "Content-Length: 50000\r\n\r\n" +
        body.substr(50000)));
    ASSERT_TRUE(Run({server.Url("/own.bin")}));
    EXPECT_EQ(Results(), (std::vector<std::string>{"OK"})) << myglobal::g_ErrorLog;
    EXPECT_TRUE(File(policy == 3 ? "own1.bin" : "own.bin") == body);
    if (policy == 3) {
      EXPECT_EQ(File("own.bin"), "old");
    }
    EXPECT_NE(server.Request(4).find("Range: bytes=50000-"), std::string::npos);
  }
}

// Same-name policies with the file already there: 1 skips without a trace, 2 replaces it only
// with new data, 3 saves beside it under a numbered name.
TEST_F(QueueRoad, SameNamePolicies) {
  const std::string body = "new content";
  test::ScriptedHttpServer server;
  server.SetFallback(test::Script::Answer(Ok(body)));
  struct Case {
    int policy;
    std::string kept, numbered;
    std::vector<std::string> results;
  };
  for (const Case& c : std::vector<Case>{
           {1, "old", "", {}}, {2, body, "", {"OK"}}, {3, "old", "same1.txt", {"OK"}}}) {
    ASSERT_TRUE(WriteAll(Folder() + "/same.txt", "old"));
    QFile::remove(QString::fromStdString(Folder() + "/same1.txt"));
    QFile::remove(
        QString::fromStdString(LogModule::MP_HistoryFolder(false).NativePath() + "/backuplog.txt"));
    myglobal::Pref.SameFileName = c.policy;
    ASSERT_TRUE(Run({server.Url("/same.txt")})) << c.policy;
    EXPECT_EQ(File("same.txt"), c.kept) << c.policy;
    if (!c.numbered.empty()) {
      EXPECT_EQ(File(c.numbered), body);
    }
    EXPECT_EQ(Results(), c.results) << c.policy;
  }
}

// A file that exists under "同名ファイルはダウンロードしない" is dropped without a log line, yet
// the user is told: the status names the cause, and the count of a queue that ends so says how
// many were skipped, until items come for a new run.
TEST_F(QueueRoad, ASkippedItemIsToldButNotLogged) {
  test::ScriptedHttpServer server;
  server.SetFallback(test::Script::Answer(Ok("new")));
  myglobal::Pref.SameFileName = 1;
  ASSERT_TRUE(WriteAll(Folder() + "/a.txt", "old"));
  ASSERT_TRUE(WriteAll(Folder() + "/b.txt", "old"));
  // Skipped last: its text stays.
  ASSERT_TRUE(Run({server.Url("/c.txt"), server.Url("/a.txt")}));
  EXPECT_EQ(Status(), "同一ファイル存在");
  EXPECT_EQ(window_->StaticText6->Text(), "1件スキップ");
  EXPECT_EQ(File("a.txt"), "old");
  EXPECT_EQ(Results(), (std::vector<std::string>{"OK"}));
  EXPECT_EQ(myglobal::g_ErrorLog.find("a.txt"), std::string::npos) << myglobal::g_ErrorLog;
  // Skipped first, then one fetched: the queue is complete, and the count still tells.
  ASSERT_TRUE(Run({server.Url("/b.txt"), server.Url("/d.txt")}));
  EXPECT_EQ(Status(), "ダウンロード完了");
  EXPECT_EQ(window_->StaticText6->Text(), "1件スキップ");
  EXPECT_EQ(File("b.txt"), "old");
  EXPECT_EQ(File("d.txt"), "new");
  window_->MP_ReadDownloadList(server.Url("/e.txt"), "", false);
  EXPECT_EQ(window_->StaticText6->Text(), "1");
}

// Nothing queued is nothing failed for what starts a queue by itself: a window opened with
// automatic download on and nothing to queue, a batch that queues nothing and the automatic
// start say nothing and play nothing. The user's press of the button (a click, or Return) with
// an empty field and an empty queue is told "ダウンロードエラー" and plays the end sound.
TEST_F(QueueRoad, NothingQueuedIsToldOnlyToThePressOfTheButton) {
  QTemporaryDir bin;
  ASSERT_TRUE(bin.isValid());
  const std::string player = bin.path().toStdString() + "/paplay";
  ASSERT_TRUE(WriteAll(player, "#!/bin/sh\n"));
  ::chmod(player.c_str(), 0700);
  const QByteArray path = qgetenv("PATH");
  qputenv("PATH", bin.path().toUtf8() + ":" + path);
  std::vector<std::string> played;
  const pf::ProgramStarter previous =
      pf::SetProgramStarter([&](const std::string& p, const std::vector<std::string>& args) {
        if (p == player) played.push_back(args.empty() ? "" : args.back());
        return true;
      });
  myglobal::Pref.CompleteSound = 1;
  myglobal::Pref.AutoDL = 1;
  myglobal::MG_OpenSingleDownloadWindow("", "");
  pf::Ref<DownloadWindow> opened = myglobal::MG_NewestDownloadWindow().As<DownloadWindow>();
  ASSERT_TRUE(opened);
  EXPECT_EQ(opened->AutoDownloadTimer->Mode(), pf::Timer::kOff);
  window_->MP_ReadDownloadList("\r\r  \r", "", false);
  EXPECT_EQ(window_->AutoDownloadTimer->Mode(), pf::Timer::kOff);
  window_->StaticText4->SetText("接続できません");
  window_->AutoDownloadTimer->SetPeriod(1);
  window_->AutoDownloadTimer->SetMode(pf::Timer::kSingle);
  test::RunFor(100);
  EXPECT_EQ(Status(), "接続できません");
  EXPECT_TRUE(played.empty());

  const std::string caption = window_->PushButton1->Caption();
  window_->Show();
  const std::function<void()> presses[] = {
      [&] { QTest::mouseClick(window_->PushButton1->Widget(), Qt::LeftButton); },
      [&] {
        window_->EditField1->SetFocus();
        QTest::keyClick(window_->EditField1->Widget(), Qt::Key_Return);
      },
  };
  for (const auto& press : presses) {
    window_->StaticText4->SetText("接続できません");
    played.clear();
    press();
    EXPECT_EQ(Status(), "ダウンロードエラー");
    EXPECT_EQ(played.size(), 1u);
    EXPECT_EQ(window_->PushButton1->Caption(), caption);
    EXPECT_FALSE(window_->MP_QueueRunning());
  }
  pf::SetProgramStarter(previous);
  qputenv("PATH", path);
  played.clear();
  // One URL arms it; so does a batch of nothing while a queue waits (a restart's command line
  // starts the reopened window's queue so).
  window_->MP_ReadDownloadList("http://127.0.0.1:9/a.bin", "", false);
  EXPECT_EQ(window_->AutoDownloadTimer->Mode(), pf::Timer::kSingle);
  window_->AutoDownloadTimer->SetMode(pf::Timer::kOff);
  window_->MP_ReadDownloadList("none", "", false);
  EXPECT_EQ(window_->AutoDownloadTimer->Mode(), pf::Timer::kSingle);
}

// A download folder that is there but cannot be written says so, not that it is unknown: a
// small file and one large enough to split, through the sockets and through curl.
TEST_F(QueueRoad, AFolderThatCannotBeWrittenSaysSo) {
  if (geteuid() == 0) GTEST_SKIP() << "root writes through mode bits";
  if (!test::NginxFixture::Available()) GTEST_SKIP() << "nginx is not installed";
  test::NginxFixture nginx;
  ASSERT_TRUE(nginx.Ok()) << nginx.Log();
  ASSERT_TRUE(test::WriteRandomFile(nginx.DocRoot() + "/small.bin", 1000, 3));
  ASSERT_TRUE(test::WriteRandomFile(nginx.DocRoot() + "/big.bin", 700001, 4));
  for (const bool curl : {false, true}) {
    SCOPED_TRACE(curl ? "curl" : "sockets");
    window_->CheckBox2->SetValue(curl);
    QFile::remove(
        QString::fromStdString(LogModule::MP_HistoryFolder(false).NativePath() + "/backuplog.txt"));
    ASSERT_EQ(chmod(Folder().c_str(), 0555), 0);
    const bool ran = Run({nginx.Url("/small.bin"), nginx.Url("/big.bin")});
    chmod(Folder().c_str(), 0700);
    ASSERT_TRUE(ran);
    EXPECT_EQ(Status(), "ダウンロードフォルダ書込不可");
    EXPECT_EQ(Results(), (std::vector<std::string>{"Error ダウンロードフォルダ書込不可",
                                                   "Error ダウンロードフォルダ書込不可"}))
        << myglobal::g_ErrorLog;
    EXPECT_TRUE(QDir(QString::fromStdString(Folder())).isEmpty());
  }
}

// Names from the server and ".." in URLs stay inside the download folder.
TEST_F(QueueRoad, HostileNamesStayInsideTheFolder) {
  test::ScriptedHttpServer server;
  server.SetFallback(test::Script::Answer(
      Ok("x", "Content-Disposition: attachment; filename=\"../../escape.txt\"\r\n")));
  ASSERT_TRUE(Run({server.Url("/a/../../b/../../c.txt")}));
  EXPECT_EQ(Results().size(), 1u) << myglobal::g_ErrorLog;
  const QDir parent = QFileInfo(QString::fromStdString(Folder())).dir();
  EXPECT_FALSE(parent.exists("escape.txt"));
  EXPECT_EQ(QDir(QString::fromStdString(Folder()))
                .entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot)
                .size(),
            1);
}

// A thousand items that fail at their start end the queue, idle, without piling up calls.
TEST_F(QueueRoad, ThousandFailingItemsEndIdle) {
  std::vector<std::string> urls;
  for (int i = 0; i < 1000; ++i) urls.push_back("http://127.0.0.1:9/" + std::to_string(i));
  ASSERT_TRUE(Run(urls, 60000));
  EXPECT_EQ(window_->ListBox1->ListCount(), 0);
  EXPECT_EQ(Status(), "接続できません");
  EXPECT_EQ(window_->p_ListInfo->Count(), 0u);
}

}  // namespace

namespace {

// The probe follows a redirect and the transfer fetches where it ended; a window that refuses
// redirects fails the item with code 13.
TEST_F(QueueRoad, RedirectsLeadTheTransferToTheFinalUrl) {
  test::ScriptedHttpServer server;
  server.Add(test::Script::Answer(
      "HTTP/1.1 302 Found\r\nLocation: /final.txt\r\nContent-Length: 0\r\n\r\n"));
  server.SetFallback(test::Script::Answer(Ok("hello")));
  ASSERT_TRUE(Run({server.Url("/start")}));
  const std::vector<HistoryLine> h = History();
  ASSERT_EQ(h.size(), 1u);
  EXPECT_EQ(h[0].result, "OK");
  EXPECT_EQ(h[0].url, server.Url("/start"));  // the history keeps the URL the user gave
  EXPECT_EQ(File("final.txt"), "hello");
  // The probe's answer at the final URL carried the file: the download asked nothing more.
  ASSERT_EQ(server.Connections(), 2);
  EXPECT_EQ(server.Request(1).rfind("GET /final.txt ", 0), 0u);

  test::ScriptedHttpServer refused;
  refused.SetFallback(
      test::Script::Answer("HTTP/1.1 301 Moved\r\nLocation: /x\r\nContent-Length: 0\r\n\r\n"));
  myglobal::Pref.RedirectCheck = 1;
  ASSERT_TRUE(Run({refused.Url("/y")}));
  EXPECT_EQ(Results().back(), "Error リダイレクト制限で制限されました");
}

// A segment that fails every time ends its item once its restarts are used up, and the queue
// goes on with the next item.
TEST_F(QueueRoad, SegmentThatAlwaysFailsEndsItsItem) {
  myglobal::Pref.Retry = 1;
  const std::string body = test::RandomBytes(0, 600000, 11);
  test::ScriptedHttpServer server;
  server.Add(test::Script::Answer(Ok(body)));
  server.Add(test::Script::Answer(
      "HTTP/1.1 206 Partial Content\r\nContent-Range: bytes 10240-599999/600000\r\n"
      "Content-Length: 589760\r\n\r\n" +
      body.substr(10240)));
  server.SetFallback(
      test::Script::Answer("HTTP/1.1 500 Internal Server Error\r\nContent-Length: 0\r\n\r\n"));
  test::ScriptedHttpServer next;
  next.SetFallback(test::Script::Answer(Ok("next")));
  ASSERT_TRUE(Run({server.Url("/seg.bin"), next.Url("/next.txt")}));
  EXPECT_EQ(Results(), (std::vector<std::string>{"Error 500 Internal Server Error", "OK"}));
  EXPECT_EQ(File("next.txt"), "next");
  EXPECT_NE(myglobal::g_ErrorLog.find("Download Error - Segment("), std::string::npos);
}

// One segment's connection ends before its range is complete (a FIN, or a RST). The segment
// goes on from the bytes it holds and the joined file is whole; each try that adds bytes earns
// the segment its retries again, however fast it failed; a segment whose server then sends
// nothing more is never joined short: the item comes whole over one connection instead.
TEST_F(QueueRoad, SegmentClosedEarlyGoesOnFromWhatItHolds) {
  enum Step { Half, Rest, Nothing };  // what one transfer try of the segment is sent
  struct Case {
    test::End end;
    std::vector<Step> steps;  // the last repeats
    int tries;
    std::string result;
  };
  const int64_t size = 600000;
  const std::string body = test::RandomBytes(0, size, 25);
  myglobal::Pref.Retry = 2;
  for (const Case& c :
       {Case{test::End::Close, {Half, Rest}, 2, "OK 分割DL"},
        Case{test::End::Reset, {Half, Rest}, 2, "OK 分割DL"},
        Case{test::End::Close, {Half, Nothing, Half, Rest}, 4, "OK 分割DL"},
        // The half spends nothing; three tries that bring nothing send it over one connection.
        Case{test::End::Close, {Half, Nothing}, 4, "OK"}}) {
    SCOPED_TRACE(::testing::Message() << "steps " << c.steps.size() << " " << c.result);
    QDir(QString::fromStdString(Folder())).removeRecursively();
    QDir().mkpath(QString::fromStdString(Folder()));
    std::mutex mutex;
    // The chosen segment's start, and where its next transfer try starts.
    int64_t cutFrom = -1, resumeAt = -1;
    int tries = 0;
    test::ScriptedHttpServer server;
    server.SetResponder([&](const std::string& head) {
      std::lock_guard lock(mutex);
      const auto [from, to] = RangeOf(head, size);
      if (from < 0) return test::Script::Answer(Ok(body));
      const int64_t length = to - from + 1;
      std::string answer = "HTTP/1.1 206 Partial Content\r\nContent-Range: bytes " +
                           std::to_string(from) + "-" + std::to_string(to) + "/" +
                           std::to_string(size) + "\r\nContent-Length: " + std::to_string(length) +
                           "\r\n\r\n";
      int64_t sent = length;
      // A segment's first start writes the answer to its first request; a restart looks at the
      // head from its start, then asks from what its file holds. The first segment after the
      // first one (a range with an end) is the chosen one.
      const bool chosen = cutFrom < 0 && from > 0 && from != 10240 && to < size - 1;
      if (chosen) cutFrom = from;
      if (chosen || (from == resumeAt && from != cutFrom)) {
        const Step step = c.steps[std::min<size_t>(tries++, c.steps.size() - 1)];
        sent = step == Half ? length / 2 : step == Nothing ? 0 : length;
        if (resumeAt < 0 || step == Half) resumeAt = from + sent;
      }
      answer += body.substr(static_cast<size_t>(from), static_cast<size_t>(sent));
      return test::Script::Answer(answer, sent < length ? c.end : test::End::Close);
    });
    ASSERT_TRUE(Run({server.Url("/cut.bin")}));
    std::lock_guard lock(mutex);
    if (c.result == "OK 分割DL") {
      EXPECT_EQ(tries, c.tries);
    } else {
      // Bytes the other segments brought meanwhile may earn the last one a try more.
      EXPECT_GE(tries, c.tries);
      EXPECT_LE(tries, c.tries + 1);
    }
    EXPECT_EQ(Results().back(), c.result);
    EXPECT_TRUE(File("cut.bin") == body);
    EXPECT_FALSE(Exists("~cut.bin"));
  }
}

// A split download stopped half-way keeps its segment files; started again, every segment
// goes on from what it holds and the joined file is whole.
TEST_F(QueueRoad, StoppedSplitResumesSegmentBySegment) {
  if (!test::NginxFixture::Available()) GTEST_SKIP() << "nginx is not installed";
  test::NginxFixture::Options o;
  o.locations = {{"/slow/", "400k"}};
  test::NginxFixture nginx(o);
  ASSERT_TRUE(nginx.Ok()) << nginx.Log();
  QDir().mkpath(QString::fromStdString(nginx.DocRoot() + "/slow"));
  const int64_t size = 3 * 1000003;
  ASSERT_TRUE(test::WriteRandomFile(nginx.DocRoot() + "/slow/s.bin", size, 12));
  window_->MP_ReadDownloadList(nginx.Url("/slow/s.bin"), "", false);
  window_->MP_StartPush();
  const std::string seg = Folder() + "/~s.bin/segment";
  auto held = [&] {
    int64_t n = 0;
    for (int k = 0; k < 5; ++k)
      n += QFileInfo(QString::fromStdString(seg + std::to_string(k))).size();
    return n;
  };
  ASSERT_TRUE(test::RunUntil([&] { return held() > 5 * 100000; }, 20000));
  window_->MP_StartPush();  // stop
  EXPECT_EQ(Status(), "中止");
  EXPECT_FALSE(window_->MP_QueueRunning());
  const int64_t kept = held();
  EXPECT_GT(kept, 0);
  EXPECT_LT(kept, size);
  test::RunFor(100);
  EXPECT_EQ(held(), kept);  // nothing runs on after the stop
  // Mark a byte the first run saved: a resumed segment keeps it, a fetched one would not.
  const std::string first = seg + "0";
  ASSERT_GT(QFileInfo(QString::fromStdString(first)).size(), 0);
  std::string part = ReadAll(first);
  part[0] = static_cast<char>(~part[0]);
  ASSERT_TRUE(WriteAll(first, part));
  window_->MP_StartPush();  // the item is still in the URL field
  ASSERT_TRUE(Idle(30000));
  EXPECT_EQ(Results(), (std::vector<std::string>{"OK 分割DL"}));
  std::string expected = test::RandomBytes(0, size, 12);
  expected[0] = static_cast<char>(~expected[0]);
  EXPECT_TRUE(File("s.bin") == expected);
}

// Stopped half-way and the file replaced on the server (nginx: a new ETag and Last-Modified,
// the same length): started again, every road fetches the new version whole, nothing of the
// old one in it.
TEST_F(QueueRoad, AFileReplacedBetweenTwoRunsComesWhole) {
  if (!test::NginxFixture::Available()) GTEST_SKIP() << "nginx is not installed";
  test::NginxFixture::Options o;
  o.locations = {{"/slow/", "400k"}};
  test::NginxFixture nginx(o);
  ASSERT_TRUE(nginx.Ok()) << nginx.Log();
  QDir().mkpath(QString::fromStdString(nginx.DocRoot() + "/slow"));
  const std::string served = nginx.DocRoot() + "/slow/r.bin";
  const int64_t size = 1200000;
  int seed = 30;
  for (const bool curl : {false, true}) {
    for (const bool split : {true, false}) {
      SCOPED_TRACE(std::string(curl ? "curl" : "sockets") + (split ? ", split" : ", single"));
      ASSERT_TRUE(test::WriteRandomFile(served, size, ++seed));
      window_->CheckBox2->SetValue(curl);
      window_->MP_BunkatuCheck(split);
      window_->MP_ReadDownloadList(nginx.Url("/slow/r.bin"), "", false);
      window_->MP_StartPush();
      const auto held = [&] {
        int64_t n = QFileInfo(QString::fromStdString(Folder() + "/r.bin")).size();
        for (int k = 0; k < 5; ++k)
          n += QFileInfo(QString::fromStdString(Folder() + "/~r.bin/segment" + std::to_string(k)))
                   .size();
        return n;
      };
      ASSERT_TRUE(test::RunUntil([&] { return held() > 200000; }, 20000));
      window_->MP_StartPush();  // stop
      ASSERT_FALSE(window_->MP_QueueRunning());
      // Another file in its place, a minute newer.
      ASSERT_TRUE(test::WriteRandomFile(served + ".new", size, ++seed));
      struct timespec times[2] = {{::time(nullptr) + 60, 0}, {::time(nullptr) + 60, 0}};
      ASSERT_EQ(::utimensat(AT_FDCWD, (served + ".new").c_str(), times, 0), 0);
      ASSERT_EQ(::rename((served + ".new").c_str(), served.c_str()), 0);
      window_->MP_StartPush();  // the item is still in the URL field
      ASSERT_TRUE(Idle(30000));
      const std::vector<std::string> results = Results();
      ASSERT_FALSE(results.empty());
      EXPECT_EQ(results.back(), split ? "OK 分割DL" : "OK") << myglobal::g_ErrorLog;
      EXPECT_TRUE(File("r.bin") == test::RandomBytes(0, size, seed));
      ASSERT_TRUE(QFile::remove(QString::fromStdString(Folder() + "/r.bin")));
      EXPECT_FALSE(Exists("~r.bin"));
    }
  }
}

// A stop while the join runs (its parts, or its hash check): the stopped item comes back, so the
// join tells nothing, and the stopped queue does not move on.
TEST_F(QueueRoad, StopDuringTheJoinKeepsTheQueueStopped) {
  if (!test::NginxFixture::Available()) GTEST_SKIP() << "nginx is not installed";
  test::NginxFixture nginx;
  ASSERT_TRUE(nginx.Ok()) << nginx.Log();
  const int64_t size = 24 << 20;
  ASSERT_TRUE(test::WriteRandomFile(nginx.DocRoot() + "/j.bin", size, 13));
  ASSERT_TRUE(test::WriteRandomFile(nginx.DocRoot() + "/after.txt", 10, 14));
  window_->MP_ReadDownloadList(nginx.Url("/j.bin") + "\r" + nginx.Url("/after.txt"), "", false);
  window_->p_ListInfo->Value(ItemStore::Key("1", 17),
                             pf::EncodeHex(pf::MD5(test::RandomBytes(0, size, 13))));
  // The stop comes at the first turn of the loop that finds the join running, well before it
  // could reach its move: a wait between turns may let a fast join run to its end.
  std::shared_ptr<transfer::FileJointThread> joint;
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, [&] {
    const auto running = window_->p_FileJointThread;
    if (joint || !running || running->State() == pf::Thread::States::NotRunning) return;
    joint = running;
    window_->MP_StartPush();  // stop
  });
  watch.start(0);
  window_->MP_StartPush();
  ASSERT_TRUE(test::RunUntil([&] { return joint != nullptr; }, 20000));
  watch.stop();
  EXPECT_EQ(Status(), "中止");
  ASSERT_TRUE(
      test::RunUntil([&] { return joint->State() == pf::Thread::States::NotRunning; }, 20000));
  test::RunFor(100);
  EXPECT_FALSE(window_->MP_QueueRunning());
  EXPECT_EQ(window_->EditField1->Text(), nginx.Url("/j.bin"));
  EXPECT_EQ(window_->ListBox1->ListCount(), 1);
  EXPECT_FALSE(Exists("after.txt"));
  // The stopped join tells nothing and leaves what it joined for the next start.
  EXPECT_TRUE(History().empty());
  EXPECT_FALSE(Exists("j.bin"));
}

// Interim answers before the final one are passed over by the probe and the download.
TEST_F(QueueRoad, InterimAnswersArePassedOver) {
  test::ScriptedHttpServer server;
  server.SetFallback(test::Script::Answer(
      "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 103 Early Hints\r\nLink: </s.css>\r\n\r\n" +
      Ok("final bytes")));
  ASSERT_TRUE(Run({server.Url("/i.txt")}));
  EXPECT_EQ(Results(), (std::vector<std::string>{"OK"}));
  EXPECT_EQ(File("i.txt"), "final bytes");
}

// Over one connection: a matching hash is "OK 検証済", a wrong one removes the file and is
// written once, and the next item starts once.
TEST_F(QueueRoad, SingleHashMatchAndMismatch) {
  test::ScriptedHttpServer server;
  server.SetFallback(test::Script::Answer(Ok("abc")));
  window_->MP_ReadDownloadList(
      server.Url("/a.txt") + "\r" + server.Url("/b.txt") + "\r" + server.Url("/c.txt"), "", false);
  window_->p_ListInfo->Value(ItemStore::Key("1", 17), pf::EncodeHex(pf::MD5("abc")));
  window_->p_ListInfo->Value(ItemStore::Key("2", 17), std::string("00000000"));
  window_->MP_StartPush();
  ASSERT_TRUE(Idle());
  EXPECT_EQ(Results(), (std::vector<std::string>{"OK 検証済", "Error CRC/MD5不一致", "OK"}));
  EXPECT_EQ(File("a.txt"), "abc");
  EXPECT_FALSE(Exists("b.txt"));
  EXPECT_EQ(File("c.txt"), "abc");
}

// Overwriting a file big enough to split: the old file stays until new data replaces it, so
// the item goes over one connection (a join never replaces a file).
TEST_F(QueueRoad, OverwriteOfASplittableFileGoesOverOneConnection) {
  if (!test::NginxFixture::Available()) GTEST_SKIP() << "nginx is not installed";
  test::NginxFixture nginx;
  ASSERT_TRUE(nginx.Ok()) << nginx.Log();
  ASSERT_TRUE(test::WriteRandomFile(nginx.DocRoot() + "/p.bin", 600000, 15));
  ASSERT_TRUE(WriteAll(Folder() + "/p.bin", "old"));
  myglobal::Pref.SameFileName = 2;
  ASSERT_TRUE(Run({nginx.Url("/p.bin")}));
  EXPECT_EQ(Results(), (std::vector<std::string>{"OK"}));
  EXPECT_TRUE(File("p.bin") == test::RandomBytes(0, 600000, 15));
  EXPECT_FALSE(Exists("p1.bin"));
}

// A link where the file would be written is never written through, whatever the policy: a
// resume saves beside it, an overwrite fails.
TEST_F(QueueRoad, NothingIsWrittenThroughALink) {
  test::ScriptedHttpServer server;
  server.SetFallback(test::Script::Answer(Ok("new data")));
  QTemporaryDir outside;
  const std::string target = outside.path().toStdString() + "/kept.txt";
  ASSERT_TRUE(WriteAll(target, "kept"));
  ASSERT_TRUE(
      QFile::link(QString::fromStdString(target), QString::fromStdString(Folder() + "/l.txt")));
  for (int policy : {0, 2}) {
    myglobal::Pref.SameFileName = policy;
    ASSERT_TRUE(Run({server.Url("/l.txt")})) << policy;
    EXPECT_EQ(ReadAll(target), "kept") << policy;
  }
  ASSERT_EQ(Results().size(), 2u);
  EXPECT_EQ(Results()[0], "OK");
  EXPECT_EQ(ReadAll(Folder() + "/l1.txt"), "new data");
  EXPECT_EQ(Results()[1].rfind("Error", 0), 0u) << Results()[1];
}

// A disk that fills up (a file-size limit, as on a full disk): the item fails with its own
// text, never "OK", over one connection and in segments alike.
TEST_F(QueueRoad, FullDiskFailsTheItem) {
  if (!test::NginxFixture::Available()) GTEST_SKIP() << "nginx is not installed";
  test::NginxFixture nginx;
  ASSERT_TRUE(nginx.Ok()) << nginx.Log();
  ASSERT_TRUE(test::WriteRandomFile(nginx.DocRoot() + "/one.bin", 200000, 16));
  ASSERT_TRUE(test::WriteRandomFile(nginx.DocRoot() + "/five.bin", 900000, 17));
  std::signal(SIGXFSZ, SIG_IGN);
  rlimit old{};
  getrlimit(RLIMIT_FSIZE, &old);
  rlimit limited = old;
  limited.rlim_cur = 50000;
  setrlimit(RLIMIT_FSIZE, &limited);
  const bool ran = Run({nginx.Url("/one.bin"), nginx.Url("/five.bin")});
  setrlimit(RLIMIT_FSIZE, &old);
  ASSERT_TRUE(ran);
  EXPECT_EQ(Results(), (std::vector<std::string>{"Error ダウンロードファイル不明",
                                                 "Error ダウンロードファイル不明"}));
}

// The Range requests of the split threshold, seen through a loopback proxy: 512000 bytes are
// probed and fetched whole, 512001 bytes in the five ranges of the plan after the range probe.
TEST_F(QueueRoad, RangeRequestsAtTheSplitThreshold) {
  if (!test::NginxFixture::Available()) GTEST_SKIP() << "nginx is not installed";
  test::NginxFixture nginx;
  ASSERT_TRUE(nginx.Ok()) << nginx.Log();
  ASSERT_TRUE(test::WriteRandomFile(nginx.DocRoot() + "/a.bin", 512000, 18));
  ASSERT_TRUE(test::WriteRandomFile(nginx.DocRoot() + "/b.bin", 512001, 19));
  test::LoopbackProxy proxy;
  ASSERT_TRUE(proxy.Ok());
  myglobal::Pref.ProxyCheck = 1;
  myglobal::Pref.Proxy = "127.0.0.1:" + std::to_string(proxy.Port());
  auto ranges = [&](const std::string& path) {
    std::set<std::string> found;
    for (int c = 0; c < proxy.Connections(); ++c) {
      const std::string head = proxy.Head(c);
      if (head.find(path + " HTTP/") == std::string::npos) continue;
      const size_t at = head.find("Range: bytes=");
      found.insert(at == std::string::npos ? "whole"
                                           : head.substr(at + 13, head.find("\r\n", at) - at - 13));
    }
    return found;
  };
  ASSERT_TRUE(Run({nginx.Url("/a.bin"), nginx.Url("/b.bin")}));
  EXPECT_EQ(Results(), (std::vector<std::string>{"OK", "OK 分割DL"}));
  EXPECT_EQ(ranges("/a.bin"), (std::set<std::string>{"whole"}));  // no range probe either
  EXPECT_EQ(ranges("/b.bin"),
            (std::set<std::string>{"whole", "10240-10439", "0-102400", "102401-204800",
                                   "204801-307200", "307201-409600", "409601-"}));
  EXPECT_TRUE(File("b.bin") == test::RandomBytes(0, 512001, 19));
}

}  // namespace

namespace {

// Retries are spent by tries that get no further than an earlier one: a server that fails the
// same way every time ends its item with both lines within Retry + 1 tries, and the queue goes
// on, over the sockets and through curl alike.
class RetryRoad : public QueueRoad, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    QueueRoad::SetUp();
    if (GetParam()) window_->CheckBox2->SetValue(true);  // "cURL"
  }
};

TEST_P(RetryRoad, AnItemThatGetsNoFurtherEndsWithItsLines) {
  const bool curl = GetParam();
  myglobal::Pref.TimeOut = 1;
  const int retry = myglobal::Pref.Retry;
  const std::string body = test::RandomBytes(0, 600000, 30);
  const SegmentPlan plan = SegmentPlan::Make(600000);
  auto segmentOf = [&](int64_t at) {
    int k = 0;
    while (k < 4 && at > plan.LastByte(k)) ++k;
    return k;
  };
  struct Case {
    std::string name;
    std::function<void(test::ScriptedHttpServer&)> serve;
    int connectionsPerTry;     // the window's probe, curl's own, the download; a split's ten
    int afterSplitPerTry = 0;  // then each try over the one connection the split went on with
  };
  const std::vector<Case> cases = {
      // Content-Length 100000, 40000 bytes, and the resume answered with the whole file again.
      {"always-short",
       [&](test::ScriptedHttpServer& s) {
         s.SetFallback(test::Script::Answer(Ok(body.substr(0, 100000)).substr(0, 40000 + 40)));
       },
       curl ? 3 : 2},
      {"stall-after-head",
       [&](test::ScriptedHttpServer& s) {
         s.SetFallback(
             {.replies = {test::Reply::Of("HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\n")},
              .end = test::End::KeepOpen});
       },
       curl ? 3 : 2},
      {"chunked-without-end",
       [&](test::ScriptedHttpServer& s) {
         std::string chunks = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";
         for (int i = 0; i < 4; ++i)
           chunks += "8000\r\n" + body.substr(i * 0x8000, 0x8000) + "\r\n";
         s.SetFallback(test::Script::Answer(chunks));
       },
       curl ? 3 : 2},
      // Every segment gets the first half of its range, never the rest; the whole file comes
      // no further than its head either.
      {"segments-never-complete",
       [&](test::ScriptedHttpServer& s) {
         s.SetResponder([&](const std::string& head) {
           return Ranged(head, body, [&](int64_t from) -> int64_t {
             if (head.find("Range: bytes=10240-10439\r\n") != std::string::npos) return 600000;
             if (head.find("Range:") == std::string::npos) return 0;
             const int k = segmentOf(from);
             return plan.FirstByte(k) + plan.ExpectedLength(k) / 2 - from;
           });
         });
       },
       10, curl ? 2 : 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QFile::remove(
        QString::fromStdString(LogModule::MP_HistoryFolder(false).NativePath() + "/backuplog.txt"));
    myglobal::g_ErrorLog.clear();
    test::ScriptedHttpServer stuck;
    c.serve(stuck);
    test::ScriptedHttpServer next;
    next.SetFallback(test::Script::Answer(Ok("next")));
    // The last case's file would be taken for this one's, fetched before.
    QFile::remove(QString::fromStdString(Folder() + "/next.txt"));
    const std::string url = stuck.Url("/" + c.name + ".bin");
    ASSERT_TRUE(Run({url, next.Url("/next.txt")}, 15000)) << stuck.Connections();
    const std::vector<std::string> results = Results();
    ASSERT_EQ(results.size(), 2u) << myglobal::g_ErrorLog;
    EXPECT_EQ(results[0].rfind("Error ", 0), 0u) << results[0];
    EXPECT_GT(results[0].size(), std::string("Error ").size()) << results[0];
    EXPECT_EQ(results[1], "OK");
    EXPECT_NE(myglobal::g_ErrorLog.find("Download Error - " + url + "    "), std::string::npos)
        << myglobal::g_ErrorLog;
    // The probes of the first try, then each try's connections (a first try that saved bytes
    // spends nothing, so there is one try more, and a resume may open one connection more);
    // when one segment gives the split up, the others may have begun their next try.
    const int inFlight = c.connectionsPerTry > 3 ? c.connectionsPerTry : 0;
    EXPECT_LE(stuck.Connections(),
              2 + (c.connectionsPerTry + c.afterSplitPerTry + 1) * (retry + 2) + inFlight)
        << curl;
    EXPECT_EQ(File("next.txt"), "next");
    // Nothing of a split that went on over one connection stays.
    EXPECT_FALSE(Exists("~" + c.name + ".bin"));
  }
}

// An item that gets further at every try keeps earning its retries, over one connection and
// in segments; a split on a server that refuses more than two connections at once completes.
TEST_P(RetryRoad, AnItemThatMovesOnKeepsEarningRetries) {
  const std::string small = test::RandomBytes(0, 100000, 31);
  test::ScriptedHttpServer single;
  single.SetResponder(
      [&](const std::string& head) { return Ranged(head, small, [](int64_t) { return 15000; }); });
  // A segment through curl fetches its whole range again: each ask of the same start gets
  // further than the last.
  const std::string big = test::RandomBytes(0, 600000, 32);
  std::map<int64_t, int> asked;
  test::ScriptedHttpServer split;
  split.SetResponder([&](const std::string& head) {
    return Ranged(head, big, [&](int64_t from) { return 30000 * ++asked[from]; });
  });
  ASSERT_TRUE(Run({single.Url("/moving.bin"), split.Url("/moving-split.bin")}, 30000));
  EXPECT_EQ(Results(), (std::vector<std::string>{"OK", "OK 分割DL"})) << myglobal::g_ErrorLog;
  EXPECT_TRUE(File("moving.bin") == small);
  EXPECT_TRUE(File("moving-split.bin") == big);
  EXPECT_GT(single.Connections(), 2 * (myglobal::Pref.Retry + 1));
}

// With no retries at all, a try that gets further than any before it still goes on: segments
// that each bring 70 % of their range and close, and a single file that comes in two parts,
// complete.
TEST_P(RetryRoad, WithoutRetriesATryThatMovesOnStillGoesOn) {
  myglobal::Pref.Retry = 0;
  const std::string small = test::RandomBytes(0, 100000, 34);
  test::ScriptedHttpServer single;  // every whole answer ends after 40000 bytes
  single.SetResponder([&](const std::string& head) {
    return Ranged(head, small, [](int64_t from) { return from == 0 ? 40000 : INT64_MAX; });
  });
  const std::string big = test::RandomBytes(0, 600000, 35);
  const SegmentPlan plan = SegmentPlan::Make(600000);
  std::mutex mutex;
  std::set<int64_t> asked;         // first bytes asked for
  test::ScriptedHttpServer split;  // the first ask of segments 1 to 4 gets 70 % of the range
  split.SetResponder([&](const std::string& head) {
    std::lock_guard lock(mutex);
    return Ranged(head, big, [&](int64_t from) -> int64_t {
      for (int k = 1; k < 5; ++k)
        if (from == plan.FirstByte(k) && asked.insert(from).second)
          return plan.ExpectedLength(k) * 7 / 10;
      return INT64_MAX;
    });
  });
  ASSERT_TRUE(Run({single.Url("/once.bin"), split.Url("/once-split.bin")}, 30000));
  EXPECT_EQ(Results(), (std::vector<std::string>{"OK", "OK 分割DL"})) << myglobal::g_ErrorLog;
  EXPECT_TRUE(File("once.bin") == small);
  EXPECT_TRUE(File("once-split.bin") == big);
  EXPECT_EQ(asked.size(), 4u);
}

// A server that answers 503 past two connections at once: the segments it turns away wait
// their turn while the others move on, and the split completes.
TEST_P(RetryRoad, SplitOnAServerThatServesTwoConnectionsAtOnceCompletes) {
  // Long enough between tries for the served segments to bring bytes, as the default 5 s is.
  myglobal::Pref.ReTryTimerTicks = 100;
  const std::string body = test::RandomBytes(0, 600000, 33);
  test::ScriptedHttpServer server;
  server.SetBusy(
      2, test::Script::Answer("HTTP/1.1 503 Service Unavailable\r\nContent-Length: 0\r\n\r\n"));
  server.SetResponder([&](const std::string& head) {
    // The segments' ranges come slowly; the probes are answered at once.
    const bool probe = head.find("Range: bytes=") == std::string::npos ||
                       head.find("Range: bytes=10240-10439\r\n") != std::string::npos;
    return Ranged(
        head, body, [](int64_t) { return 600000; }, test::End::Close, probe ? 0 : 15);
  });
  ASSERT_TRUE(Run({server.Url("/two.bin")}, 30000));
  EXPECT_EQ(Results(), (std::vector<std::string>{"OK 分割DL"})) << myglobal::g_ErrorLog;
  EXPECT_TRUE(File("two.bin") == body);
  // Turned away, and not for nothing: more than the two probes and the asks of five segments
  // served at once (one connection each over sockets, a check and the range through curl).
  EXPECT_GT(server.Connections(), 2 + 5 * (GetParam() ? 2 : 1));
}

// A server that answers every range with the right 206 head and ends each body at one place
// of the file (as a web server cutting a CGI's output at a 1 MiB boundary does), while the
// whole file comes complete: the split gets nowhere, and the item goes on over one connection
// to the server's bytes and an OK line, leaving no segment folder, whatever the retry count.
// Its retries stay on one connection.
TEST_P(RetryRoad, ASplitWhoseRangesEndAtOnePlaceGoesOnOverOneConnection) {
  const std::string body = test::RandomBytes(0, 600000, 34);
  struct Case {
    int64_t end;  // where every 206 body ends
    int retry;
    bool refusedOnce;  // the first ask for the whole file after the probe's gets a 404
  };
  for (const Case& c : {Case{65536, 2, false},   // within segment 0; the others get no byte
                        Case{300000, 0, false},  // segments 0, 1 complete, 2 cut, 3, 4 empty
                        Case{65536, 2, true}}) {
    SCOPED_TRACE(::testing::Message() << c.end << " " << c.refusedOnce);
    QDir(QString::fromStdString(Folder())).removeRecursively();
    QDir().mkpath(QString::fromStdString(Folder()));
    QFile::remove(
        QString::fromStdString(LogModule::MP_HistoryFolder(false).NativePath() + "/backuplog.txt"));
    myglobal::Pref.Retry = c.retry;
    std::mutex mutex;
    int whole = 0, ranged = 0;
    test::ScriptedHttpServer server;
    server.SetResponder([&](const std::string& head) {
      const bool range = head.find("Range: bytes=") != std::string::npos;
      {
        std::lock_guard lock(mutex);
        int& asked = range ? ranged : whole;
        if (++asked == 2 && !range && c.refusedOnce)
          return test::Script::Answer("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n");
      }
      return Ranged(head, body, [&](int64_t from) {
        return range ? c.end - from : static_cast<int64_t>(body.size());
      });
    });
    ASSERT_TRUE(Run({server.Url("/cut.cgi")}, 30000));
    EXPECT_EQ(Results(), std::vector<std::string>{"OK"}) << myglobal::g_ErrorLog;
    EXPECT_TRUE(File("cut.cgi") == body);
    EXPECT_EQ(QDir(QString::fromStdString(Folder()))
                  .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{"cut.cgi"});
    // The range check and segments were asked for, then the probe's whole file once more.
    std::lock_guard lock(mutex);
    EXPECT_GE(ranged, 2);
    EXPECT_GE(whole, 2);
  }
}

INSTANTIATE_TEST_SUITE_P(BackEnds, RetryRoad, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Curl" : "Sockets"; });

}  // namespace

namespace {

// Failures before any byte of the file: a refused connection, a host that does not exist, an
// ftp address nothing answers, a redirect to one, a peer that is no web server, a download
// answered with a 404 after its probe. Each ends its item with an
// error-log line and a history line that say why, leaves no file, and the queue goes on.
TEST_P(RetryRoad, FailuresBeforeTheBodyLeaveTheirLinesAndNoFile) {
  test::ScriptedHttpServer toFtp;
  toFtp.SetFallback(test::Script::Answer(
      "HTTP/1.1 302 Found\r\nLocation: ftp://127.0.0.1:1/f.bin\r\nContent-Length: 0\r\n\r\n"));
  test::ScriptedHttpServer notHttp;  // as the local API port answers a web request
  notHttp.SetFallback(test::Script::Answer("+OK Quorvin\r\n"));
  test::ScriptedHttpServer toNotHttp;
  toNotHttp.SetFallback(test::Script::Answer(
      "HTTP/1.1 302 Found\r\nLocation: " + notHttp.Url("/api") + "\r\nContent-Length: 0\r\n\r\n"));
  test::ScriptedHttpServer gone;  // the probe is answered, the download is not
  gone.Add(test::Script::Answer(Ok(std::string(70000, 'x'))));  // too long to keep
  gone.SetFallback(test::Script::Answer("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n"));
  test::ScriptedHttpServer next;
  next.SetFallback(test::Script::Answer(Ok("next")));
  struct Case {
    std::string url, result;
  };
  const std::vector<Case> cases = {
      {"http://127.0.0.1:1/x", "Error 接続できません"},
      {"http://nohost.invalid/x", "Error ホストが見つかりません"},
      {"ftp://127.0.0.1:1/f.bin", "Error 接続できません"},
      {toFtp.Url("/to-ftp"), "Error 接続できません"},
      {toNotHttp.Url("/to-api"), "Error 不正な応答"},
      {gone.Url("/gone.bin"), "Error 404 Not Found"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    QFile::remove(
        QString::fromStdString(LogModule::MP_HistoryFolder(false).NativePath() + "/backuplog.txt"));
    myglobal::g_ErrorLog.clear();
    QFile::remove(QString::fromStdString(Folder() + "/next.txt"));
    ASSERT_TRUE(Run({c.url, next.Url("/next.txt")}));
    EXPECT_EQ(Results(), (std::vector<std::string>{c.result, "OK"})) << myglobal::g_ErrorLog;
    EXPECT_NE(myglobal::g_ErrorLog.find("Download Error - " + c.url + "    " + c.result.substr(6)),
              std::string::npos)
        << myglobal::g_ErrorLog;
    EXPECT_EQ(QDir(QString::fromStdString(Folder()))
                  .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{"next.txt"});
  }
}

}  // namespace
