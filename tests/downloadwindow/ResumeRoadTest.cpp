// Files of the same name through a real headless download window, on the socket and the curl
// back end: a try goes on only with the file an earlier try of its URL left unfinished, never
// with someone else's file of that name, and never starts a numbered twin of its own file.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QStandardPaths>
#include <atomic>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "WindowFixture.h"
#include "app/LogModule.h"
#include "app/myglobal.h"
#include "support/FileBytes.h"
#include "support/FtpServer.h"
#include "support/NginxFixture.h"
#include "support/RandomData.h"
#include "support/RangedAnswer.h"
#include "support/RunUntil.h"
#include "support/ScriptedHttpServer.h"
#include "transfer/PartialMark.h"

namespace {

using test::ReadAll;

test::Script HeadOnly(std::size_t size) {
  return test::Script::Answer("HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(size) +
                              "\r\n\r\n");
}

// Serves one file. A request without a range is answered with the head and the first `cut`
// bytes, then nothing more until the client gives up; a request for the rest from byte n gets
// exactly that. Records where each range request started.
class PartServer {
 public:
  PartServer(std::string body, std::size_t cut) : body_(std::move(body)), cut_(cut) {
    server_.SetResponder([this](const std::string& head) {
      std::lock_guard lock(mutex_);
      if (head.rfind("HEAD ", 0) == 0) return HeadOnly(body_.size());
      const auto [from, to] = test::RangeOf(head, static_cast<int64_t>(body_.size()));
      if (from < 0) {
        ++whole_;
        return test::Ranged(
            head, body_, [this](int64_t) { return cut_; }, test::End::KeepOpen);
      }
      ranges_.push_back(static_cast<std::size_t>(from));
      return test::Ranged(head, body_, [](int64_t) { return INT64_MAX; });
    });
  }
  std::string Url(const std::string& path) const { return server_.Url(path); }
  std::vector<std::size_t> Ranges() {
    std::lock_guard lock(mutex_);
    return ranges_;
  }
  int Whole() {
    std::lock_guard lock(mutex_);
    return whole_;
  }

 private:
  test::ScriptedHttpServer server_;
  std::mutex mutex_;
  std::string body_;
  int64_t cut_;
  std::vector<std::size_t> ranges_;
  int whole_ = 0;
};

// The attribute calls fail with ENOTSUP in `folder` while this lives.
struct NoAttributes {
  explicit NoAttributes(const std::string& folder) {
    pf::FolderItem::RefuseAttributesUnder(folder);
  }
  ~NoAttributes() { pf::FolderItem::RefuseAttributesUnder(""); }
};

class ResumeRoad : public WindowFixture, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    WindowFixture::SetUp();
    if (Curl() && QStandardPaths::findExecutable("curl").isEmpty())
      GTEST_SKIP() << "curl is not installed";
    ASSERT_TRUE(folder_.isValid());
    prefa& p = myglobal::Pref;
    p.DLFolder = Folder();
    p.Retry = 2;
    p.ReTryTimerTicks = 20;
    p.TimeOut = 30;  // only a hang; a case about the time-out sets its own
    p.HTTP11Connection = 1;
    p.Log_kiroku = 1;
    p.ErrorLogCheck = 1;
    p.bunkatuDL = 1;
    window_ = Open();
    ASSERT_TRUE(window_);
    window_->CheckBox2->SetValue(Curl());  // "cURL"
  }
  bool Curl() const { return GetParam(); }

  std::string Folder() const { return folder_.path().toStdString(); }
  std::string File(const std::string& name) const { return ReadAll(Folder() + "/" + name); }
  std::vector<std::string> Files() const {
    std::vector<std::string> names;
    for (const QString& n :
         QDir(folder_.path())
             .entryList(QDir::Files | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot))
      names.push_back(n.toStdString());
    return names;
  }
  QTemporaryDir folder_;
  pf::Ref<DownloadWindow> window_;
};

// How the first try of the item ends.
enum class Road {
  Whole,          // it gets the whole file
  Retry,          // the server stalls after a part: a time-out, and the retry goes on
  RetryUnmarked,  // the same where the file system keeps no mark
  Restart,        // stopped after a part (as by a crash), then started again
};

TEST_P(ResumeRoad, OnlyTheItemsOwnPartialFileIsContinued) {
  struct Case {
    const char* what;
    int policy;
    bool foreign;  // another 10000-byte f.bin is in the folder
    Road road;
    std::string savedAs;
  };
  const std::size_t size = 30000;
  const std::string body = test::RandomBytes(0, size, 31);
  const std::string other = test::RandomBytes(0, 10000, 32);
  for (const Case& c : {
           Case{"another file is never appended to", 0, true, Road::Whole, "f1.bin"},
           Case{"the own partial file goes on", 0, false, Road::Retry, "f.bin"},
           Case{"the own partial file goes on after a restart", 0, false, Road::Restart, "f.bin"},
           Case{"a numbered retry goes on, no twin", 3, true, Road::Retry, "f1.bin"},
           Case{"a numbered restart goes on, no twin", 3, true, Road::Restart, "f1.bin"},
           Case{"the numbered own file goes on", 0, true, Road::Restart, "f1.bin"},
           Case{"a retry goes on without the mark", 3, true, Road::RetryUnmarked, "f1.bin"},
       }) {
    SCOPED_TRACE(c.what);
    QDir(folder_.path()).removeRecursively();
    QDir().mkpath(folder_.path());
    QFile::remove(
        QString::fromStdString(LogModule::MP_HistoryFolder(false).NativePath() + "/backuplog.txt"));
    if (c.foreign) {
      ASSERT_TRUE(test::WriteAll(Folder() + "/f.bin", other));
    }
    myglobal::Pref.SameFileName = c.policy;
    const bool retry = c.road == Road::Retry || c.road == Road::RetryUnmarked;
    myglobal::Pref.TimeOut = retry ? 1 : 5;
    myglobal::Pref.ReTryTimerTicks = c.road == Road::RetryUnmarked ? 300 : 20;
    // A stall after a few bytes is one curl's speed check soon sees as one.
    const std::size_t cut = c.road == Road::Whole ? size : retry ? 3 : 12000;
    PartServer server(body, cut);

    window_->MP_ReadDownloadList(server.Url("/f.bin"), "", false);
    window_->PushButton1->Push();
    if (c.road == Road::Restart) {
      // The probe and the download have both had their part; then the window is stopped.
      ASSERT_TRUE(test::RunUntil([&] { return server.Whole() >= 2; }, 10000));
      test::RunFor(300);
      window_->PushButton1->Push();  // stop
      ASSERT_TRUE(test::RunUntil([&] { return !window_->MP_QueueRunning(); }, 5000));
      test::RunFor(100);
      window_->PushButton1->Push();  // the item is still in the URL field
    }
    if (c.road == Road::RetryUnmarked) {
      ASSERT_TRUE(
          test::RunUntil([&] { return window_->RetryTimer->Mode() != pf::Timer::kOff; }, 15000));
      ASSERT_TRUE(pf::FolderItem(Folder() + "/" + c.savedAs)
                      .RemoveExtendedAttribute(transfer::PartialMark::kAttribute));
    }
    ASSERT_TRUE(QueueIdle(*window_));

    EXPECT_EQ(HistoryResults(), (std::vector<std::string>{"OK"})) << myglobal::g_ErrorLog;
    EXPECT_TRUE(File(c.savedAs) == body);
    if (c.foreign) {
      EXPECT_TRUE(File("f.bin") == other);
    }
    std::vector<std::string> files{c.savedAs};
    if (c.foreign) files.insert(files.begin(), "f.bin");
    EXPECT_EQ(Files(), files);
    // The server sent the rest only, once: from the part that reached the file (curl killed
    // at the stop may not have written all it had received).
    const std::vector<std::size_t> ranges = server.Ranges();
    if (c.road == Road::Whole) {
      EXPECT_TRUE(ranges.empty());
    } else if (c.road == Road::Restart && Curl()) {
      ASSERT_EQ(ranges.size(), 1u);
      EXPECT_GT(ranges[0], 0u);
      EXPECT_LE(ranges[0], cut);
    } else {
      EXPECT_EQ(ranges, std::vector<std::size_t>{cut});
    }
    // A complete file carries no mark.
    EXPECT_FALSE(pf::FolderItem(Folder() + "/" + c.savedAs)
                     .ExtendedAttribute(transfer::PartialMark::kAttribute)
                     .has_value());
  }
}

// Segment files another download left in "~big.bin" are not this item's, also where the file
// system keeps no marks: they stay as they are, and the item comes whole over one connection.
TEST_P(ResumeRoad, AnotherDownloadsSegmentFolderIsLeftAlone) {
  if (!test::NginxFixture::Available()) GTEST_SKIP() << "nginx is not installed";
  test::NginxFixture nginx;
  ASSERT_TRUE(nginx.Ok()) << nginx.Log();
  ASSERT_TRUE(test::WriteRandomFile(nginx.DocRoot() + "/big.bin", 600000, 33));
  for (const bool attributes : {true, false}) {
    SCOPED_TRACE(attributes ? "attributes" : "no attributes");
    QDir(folder_.path()).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(folder_.path() + "/~big.bin"));
    QFile::remove(
        QString::fromStdString(LogModule::MP_HistoryFolder(false).NativePath() + "/backuplog.txt"));
    for (int k = 0; k < 5; ++k)
      ASSERT_TRUE(test::WriteAll(Folder() + "/~big.bin/segment" + std::to_string(k),
                                 test::RandomBytes(0, 1000, 40 + k)));
    std::optional<NoAttributes> refused;
    if (!attributes) refused.emplace(Folder());
    window_->MP_ReadDownloadList(nginx.Url("/big.bin"), "", false);
    window_->PushButton1->Push();
    ASSERT_TRUE(QueueIdle(*window_));
    EXPECT_EQ(HistoryResults(), (std::vector<std::string>{"OK"})) << myglobal::g_ErrorLog;
    EXPECT_TRUE(File("big.bin") == test::RandomBytes(0, 600000, 33));
    for (int k = 0; k < 5; ++k)
      EXPECT_TRUE(File("~big.bin/segment" + std::to_string(k)) ==
                  test::RandomBytes(0, 1000, 40 + k));
  }
}

// How the item's first download request fails.
enum class Fail {
  Stall,     // the head, then nothing: a time-out
  NotFound,  // a 404, though the probe was answered
  Cut,       // the head and a part of the body, then the connection ends
};

// What is in the folder under the item's name before it starts.
enum class There { Nothing, OwnPartial, EarlierRunsPartial, Unrelated, OtherUrls };

// Serves one file: its second GET (the first after the window's probe) fails as told, every
// other request is answered in full from where it asks.
class FailOnceServer {
 public:
  FailOnceServer(std::string body, Fail fail) : body_(std::move(body)), fail_(fail) {
    server_.SetResponder([this](const std::string& head) {
      if (head.rfind("HEAD ", 0) == 0) return HeadOnly(body_.size());
      if (++gets_ != 2) return test::Ranged(head, body_, [](int64_t) { return INT64_MAX; });
      if (fail_ == Fail::NotFound)
        return test::Script::Answer("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n");
      const int64_t part = fail_ == Fail::Cut ? 7000 : 0;
      return test::Ranged(
          head, body_, [part](int64_t) { return part; },
          fail_ == Fail::Cut ? test::End::Close : test::End::KeepOpen);
    });
  }
  std::string Url(const std::string& path) const { return server_.Url(path); }

 private:
  test::ScriptedHttpServer server_;
  std::string body_;
  Fail fail_;
  std::atomic<int> gets_{0};
};

// Whatever the same-name policy, whatever is already there under the name and however the
// first try fails: the item ends with the server's bytes under the name it reports OK for,
// and no other file changes. An old file is no partial of the item's unless it carries the
// item's mark, or, where the file system keeps no marks, this run made it.
TEST_P(ResumeRoad, AFailedFirstTryContinuesOnlyWhatItWrote) {
  struct Case {
    int policy;
    There there;
    Fail fail;
    bool attributes;  // the folder keeps user attributes
    std::string savedAs;
  };
  const std::string body = test::RandomBytes(0, 30000, 51);
  const std::string own = body.substr(0, 12000);
  const std::string other = test::RandomBytes(0, 10000, 52);
  myglobal::Pref.TimeOut = 1;
  for (const Case& c : {
           // The old file is replaced, never continued, however little the first try got.
           Case{2, There::Unrelated, Fail::Stall, true, "f.bin"},
           Case{2, There::Unrelated, Fail::NotFound, true, "f.bin"},
           Case{2, There::Unrelated, Fail::Cut, true, "f.bin"},
           Case{2, There::Unrelated, Fail::Stall, false, "f.bin"},
           Case{2, There::OtherUrls, Fail::Cut, true, "f.bin"},
           // Another file keeps its name; the try's own file goes on.
           Case{0, There::OtherUrls, Fail::Cut, true, "f1.bin"},
           Case{0, There::OwnPartial, Fail::Stall, true, "f.bin"},
           Case{0, There::EarlierRunsPartial, Fail::Cut, false, "f1.bin"},
           Case{0, There::Nothing, Fail::Cut, false, "f.bin"},
           Case{3, There::Unrelated, Fail::Cut, false, "f1.bin"},
           Case{3, There::OtherUrls, Fail::NotFound, true, "f1.bin"},
           // An empty file the try made is no file of another download's.
           Case{1, There::Nothing, Fail::Stall, false, "f.bin"},
           Case{1, There::Nothing, Fail::NotFound, false, "f.bin"},
       }) {
    SCOPED_TRACE(::testing::Message()
                 << "policy " << c.policy << " there " << static_cast<int>(c.there) << " fail "
                 << static_cast<int>(c.fail) << " attributes " << c.attributes);
    QDir(folder_.path()).removeRecursively();
    QDir().mkpath(folder_.path());
    QFile::remove(
        QString::fromStdString(LogModule::MP_HistoryFolder(false).NativePath() + "/backuplog.txt"));
    myglobal::Pref.SameFileName = c.policy;
    FailOnceServer server(body, c.fail);
    const std::string url = server.Url("/f.bin");
    const pf::FolderItem old(Folder() + "/f.bin");
    std::string before;
    if (c.there != There::Nothing) {
      const bool partial = c.there == There::OwnPartial || c.there == There::EarlierRunsPartial;
      before = partial ? own : other;
      ASSERT_TRUE(test::WriteAll(old.NativePath(), before));
      if (c.there == There::OwnPartial) {
        ASSERT_TRUE(transfer::PartialMark::Set(old, url));
      }
      if (c.there == There::OtherUrls) {
        ASSERT_TRUE(transfer::PartialMark::Set(old, "http://127.0.0.1:1/f.bin"));
      }
    }
    std::optional<NoAttributes> refused;
    if (!c.attributes) refused.emplace(Folder());

    window_->MP_ReadDownloadList(url, "", false);
    window_->PushButton1->Push();
    ASSERT_TRUE(QueueIdle(*window_));

    EXPECT_EQ(HistoryResults(), (std::vector<std::string>{"OK"})) << myglobal::g_ErrorLog;
    EXPECT_TRUE(File(c.savedAs) == body);
    std::vector<std::string> files{c.savedAs};
    if (c.there != There::Nothing && c.savedAs != "f.bin") {
      EXPECT_TRUE(File("f.bin") == before);
      files.insert(files.begin(), "f.bin");
    }
    EXPECT_EQ(Files(), files);
  }
}

// A download behind a redirect whose target changes at every ask (signed links, mirror
// pickers), stopped half-way and started again: it goes on with its own partial file or its
// own segment folder, and nothing is left beside the file.
TEST_P(ResumeRoad, ARestartBehindAChangingRedirectGoesOn) {
  for (const int64_t size : {30000, 600000}) {
    const bool split = size > 512000;
    SCOPED_TRACE(split ? "split" : "single");
    QDir(folder_.path()).removeRecursively();
    QDir().mkpath(folder_.path());
    QFile::remove(
        QString::fromStdString(LogModule::MP_HistoryFolder(false).NativePath() + "/backuplog.txt"));
    const std::string body = test::RandomBytes(0, static_cast<std::size_t>(size), 53);
    std::atomic<bool> stalling{true};
    std::atomic<int> signs{0}, asks{0};
    test::ScriptedHttpServer server;
    server.SetResponder([&](const std::string& head) {
      if (head.find(" /x.bin ") != std::string::npos)
        return test::Script::Answer("HTTP/1.1 302 Found\r\nLocation: /m" + std::to_string(++signs) +
                                    "/x.bin\r\nContent-Length: 0\r\n\r\n");
      if (head.rfind("HEAD ", 0) == 0) return HeadOnly(body.size());
      ++asks;
      if (!stalling) return test::Ranged(head, body, [](int64_t) { return INT64_MAX; });
      // Half of what is asked for, then nothing.
      const int64_t last = test::RangeOf(head, size).second;
      return test::Ranged(
          head, body, [&](int64_t from) { return ((last < 0 ? size - 1 : last) - from + 1) / 2; },
          test::End::KeepOpen);
    });
    window_->MP_ReadDownloadList(server.Url("/x.bin"), "", false);
    window_->PushButton1->Push();
    // The probe, and the download or its five segments, have had their halves.
    ASSERT_TRUE(test::RunUntil([&] { return asks >= (split ? 6 : 2); }, 10000));
    test::RunFor(500);
    window_->PushButton1->Push();  // stop
    ASSERT_TRUE(test::RunUntil([&] { return !window_->MP_QueueRunning(); }, 5000));
    stalling = false;
    test::RunFor(100);
    window_->PushButton1->Push();  // the item is still in the URL field
    ASSERT_TRUE(QueueIdle(*window_));

    EXPECT_EQ(HistoryResults(), (std::vector<std::string>{split ? "OK 分割DL" : "OK"}))
        << myglobal::g_ErrorLog;
    EXPECT_TRUE(File("x.bin") == body);
    EXPECT_EQ(
        QDir(folder_.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
        QStringList{"x.bin"});
  }
}

// A split whose segments are all refused before any of them started (a 404) ends with its
// error and leaves no empty segment folder.
TEST_P(ResumeRoad, ASplitRefusedBeforeItsSegmentsStartLeavesNoFolder) {
  myglobal::Pref.Retry = 0;
  const std::string body = test::RandomBytes(0, 600000, 54);
  test::ScriptedHttpServer server;
  server.SetResponder([&](const std::string& head) {
    if (head.rfind("GET ", 0) == 0 && head.find("Range:") == std::string::npos)
      return test::Script::Answer("HTTP/1.1 200 OK\r\nContent-Length: 600000\r\n\r\n" + body);
    return test::Script::Answer("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n");
  });
  window_->MP_ReadDownloadList(server.Url("/n.bin"), "", false);
  window_->PushButton1->Push();
  ASSERT_TRUE(QueueIdle(*window_));
  EXPECT_EQ(HistoryResults(), (std::vector<std::string>{"Error 404 Not Found"}))
      << myglobal::g_ErrorLog;
  EXPECT_EQ(QDir(folder_.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList{});
}

// A partial of a file that changed on the server before the restart is no part of the file now
// there: the resume names the version it came from (If-Range), nginx answers with the whole
// new file, and that is what is saved, never a mix of the two. Segments of a split are dropped
// alike once the probe finds another version.
TEST_P(ResumeRoad, AChangedFileComesWholeAfterARestart) {
  if (!test::NginxFixture::Available()) GTEST_SKIP() << "nginx is not installed";
  test::NginxFixture::Options options;
  // nginx sends about a second's worth at once: each of the five parts gets less.
  options.locations = {{"/slow/", "300k"}, {"/slower/", "40k"}};
  test::NginxFixture nginx(options);
  ASSERT_TRUE(nginx.Ok()) << nginx.Log();
  // What the folder holds, segments included.
  const auto written = [&] {
    int64_t bytes = 0;
    QDirIterator it(folder_.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) bytes += QFileInfo(it.next()).size();
    return bytes;
  };
  for (const uint64_t size : {400000u, 600000u}) {
    const bool split = size > 512000;
    SCOPED_TRACE(split ? "split" : "single");
    QDir(folder_.path()).removeRecursively();
    QDir().mkpath(folder_.path());
    const std::string path = split ? "/slower/f.bin" : "/slow/f.bin";
    const std::string served = nginx.DocRoot() + path;
    ASSERT_TRUE(QDir().mkpath(QFileInfo(QString::fromStdString(served)).path()));
    ASSERT_TRUE(test::WriteRandomFile(served, size, 61));
    window_->MP_ReadDownloadList(nginx.Url(path), "", false);
    window_->PushButton1->Push();
    ASSERT_TRUE(test::RunUntil([&] { return written() > 60000; }, 10000));
    window_->PushButton1->Push();  // stop
    ASSERT_TRUE(test::RunUntil([&] { return !window_->MP_QueueRunning(); }, 5000));
    ASSERT_LT(written(), static_cast<int64_t>(size)) << "the stop came too late";
    window_->Close();

    // Another version of the same length, a minute newer.
    ASSERT_TRUE(test::WriteRandomFile(served, size, 62));
    ASSERT_TRUE(pf::FolderItem(served).SetModificationDate(
        pf::Date::FromUnixSeconds(std::time(nullptr) + 60)));
    window_ = Open();
    ASSERT_TRUE(window_);
    window_->CheckBox2->SetValue(Curl());
    window_->MP_ReadDownloadList(nginx.Url(path), "", false);
    window_->PushButton1->Push();
    ASSERT_TRUE(QueueIdle(*window_));
    EXPECT_EQ(HistoryResults().back(), split ? "OK 分割DL" : "OK") << myglobal::g_ErrorLog;
    EXPECT_TRUE(File("f.bin") == test::RandomBytes(0, size, 62));
    EXPECT_EQ(Files(), std::vector<std::string>{"f.bin"});
  }
}

// The stop came after the last byte and before the end was told: the file is whole and still
// marked as the item's partial, with nginx's ETag. nginx refuses the rest (416) of the version
// named, and the item ends OK without its bytes being written again.
TEST_P(ResumeRoad, ACompletePartialOfItsOwnEndsOkAsItIs) {
  if (!test::NginxFixture::Available()) GTEST_SKIP() << "nginx is not installed";
  test::NginxFixture nginx;
  ASSERT_TRUE(nginx.Ok()) << nginx.Log();
  const std::size_t size = 400000;
  const std::string served = nginx.DocRoot() + "/f.bin";
  ASSERT_TRUE(test::WriteRandomFile(served, size, 63));
  struct stat st {};
  ASSERT_EQ(::stat(served.c_str(), &st), 0);
  char etag[64];
  std::snprintf(etag, sizeof etag, "\"%llx-%llx\"", static_cast<unsigned long long>(st.st_mtime),
                static_cast<unsigned long long>(st.st_size));
  const std::string file = Folder() + "/f.bin";
  ASSERT_TRUE(test::WriteRandomFile(file, size, 63));
  ASSERT_TRUE(
      transfer::PartialMark::Set(pf::FolderItem(file), nginx.Url("/f.bin"), {.validator = etag}));
  const timespec old[2] = {{1000000000, 0}, {1000000000, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), old, 0), 0);
  window_->MP_ReadDownloadList(nginx.Url("/f.bin"), "", false);
  window_->PushButton1->Push();
  ASSERT_TRUE(QueueIdle(*window_));
  EXPECT_EQ(HistoryResults(), std::vector<std::string>{"OK"}) << myglobal::g_ErrorLog;
  EXPECT_TRUE(File("f.bin") == test::RandomBytes(0, size, 63));
  EXPECT_EQ(Files(), std::vector<std::string>{"f.bin"});
  EXPECT_FALSE(transfer::PartialMark::Owns(pf::FolderItem(file), nginx.Url("/f.bin")));
  ASSERT_EQ(::stat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_mtim.tv_sec, 1000000000);  // not written again
}

// An FTP download stopped (as by a crash) and started again: unchanged on the server, the
// restart goes on from the partial; after the file changed, its time and size in the mark tell
// that the partial is of another file, and the new one comes whole, never a mix of the two.
// FTP goes through curl whichever back end is chosen.
TEST_P(ResumeRoad, AnFtpFileChangedBetweenRunsComesWhole) {
  const std::size_t size = 400000;
  const std::string first = test::RandomBytes(0, size, 71);
  const std::string second = test::RandomBytes(0, size, 72);
  test::FtpServer ftp("qtest", "pw", "f.bin", first);
  ftp.SetPace(8192, 20);
  const std::string url = "ftp://qtest:pw@127.0.0.1:" + std::to_string(ftp.Port()) + "/f.bin";
  const auto written = [&] {
    return QFileInfo(QString::fromStdString(Folder() + "/f.bin")).size();
  };
  for (const bool change : {false, true}) {
    SCOPED_TRACE(change ? "changed" : "unchanged");
    QDir(folder_.path()).removeRecursively();
    QDir().mkpath(folder_.path());
    ftp.SetFile(first, "20261201100000");
    window_->MP_ReadDownloadList(url, "", false);
    window_->PushButton1->Push();
    ASSERT_TRUE(test::RunUntil([&] { return written() > 60000; }, 10000));
    window_->PushButton1->Push();  // stop
    ASSERT_TRUE(test::RunUntil([&] { return !window_->MP_QueueRunning(); }, 5000));
    ASSERT_LT(written(), static_cast<int64_t>(size)) << "the stop came too late";
    window_->Close();

    if (change) ftp.SetFile(second, "20261202100000");
    window_ = Open();
    ASSERT_TRUE(window_);
    window_->CheckBox2->SetValue(Curl());
    window_->MP_ReadDownloadList(url, "", false);
    window_->PushButton1->Push();
    ASSERT_TRUE(QueueIdle(*window_));
    EXPECT_EQ(HistoryResults().back(), "OK") << myglobal::g_ErrorLog;
    EXPECT_TRUE(File("f.bin") == (change ? second : first));
    EXPECT_EQ(Files(), std::vector<std::string>{"f.bin"});
    // The restart went on from the partial only while the file was the same.
    EXPECT_EQ(ftp.Request().find("\r\nREST ") != std::string::npos, !change) << ftp.Request();
  }
}

INSTANTIATE_TEST_SUITE_P(BackEnds, ResumeRoad, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? "Curl" : "Socket";
                         });

}  // namespace
