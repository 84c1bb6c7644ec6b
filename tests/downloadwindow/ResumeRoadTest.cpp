// Files of the same name through a real headless download window, on the socket and the curl
// back end: a try goes on only with the file an earlier try of its URL left unfinished, never
// with someone else's file of that name, and never starts a numbered twin of its own file.
#include <gtest/gtest.h>

#include <QDir>
#include <QStandardPaths>
#include <mutex>
#include <string>
#include <vector>

#include "WindowFixture.h"
#include "app/LogModule.h"
#include "app/myglobal.h"
#include "support/FileBytes.h"
#include "support/NginxFixture.h"
#include "support/RandomData.h"
#include "support/RunUntil.h"
#include "support/ScriptedHttpServer.h"
#include "transfer/PartialMark.h"

namespace {

using test::ReadAll;

// Serves one file. A request without a range is answered with the head and the first `cut`
// bytes, then nothing more until the client gives up; a request for the rest from byte n gets
// exactly that. Records where each range request started.
class PartServer {
 public:
  PartServer(std::string body, std::size_t cut) : body_(std::move(body)), cut_(cut) {
    server_.SetResponder([this](const std::string& head) {
      std::lock_guard lock(mutex_);
      const std::string size = std::to_string(body_.size());
      if (head.rfind("HEAD ", 0) == 0)
        return test::Script::Answer("HTTP/1.1 200 OK\r\nContent-Length: " + size + "\r\n\r\n");
      const std::size_t at = head.find("Range: bytes=");
      if (at == std::string::npos) {
        ++whole_;
        const std::string answer =
            "HTTP/1.1 200 OK\r\nContent-Length: " + size + "\r\n\r\n" + body_.substr(0, cut_);
        return test::Script::Answer(answer,
                                    cut_ < body_.size() ? test::End::KeepOpen : test::End::Close);
      }
      const std::size_t from = std::stoul(head.substr(at + 13));
      ranges_.push_back(from);
      return test::Script::Answer("HTTP/1.1 206 Partial Content\r\nContent-Range: bytes " +
                                  std::to_string(from) + "-" + std::to_string(body_.size() - 1) +
                                  "/" + size +
                                  "\r\nContent-Length: " + std::to_string(body_.size() - from) +
                                  "\r\n\r\n" + body_.substr(from));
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
  std::size_t cut_;
  std::vector<std::size_t> ranges_;
  int whole_ = 0;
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
    p.TimeOut = 5;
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
      ASSERT_TRUE(test::RunUntil([&] { return !window_->p_DownloadStartCheck; }, 5000));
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

// Segment files another download left in "~big.bin" are not this item's: they stay as they
// are, and the item comes whole over one connection.
TEST_P(ResumeRoad, AnotherDownloadsSegmentFolderIsLeftAlone) {
  if (!test::NginxFixture::Available()) GTEST_SKIP() << "nginx is not installed";
  test::NginxFixture nginx;
  ASSERT_TRUE(nginx.Ok()) << nginx.Log();
  ASSERT_TRUE(test::WriteRandomFile(nginx.DocRoot() + "/big.bin", 600000, 33));
  ASSERT_TRUE(QDir().mkpath(folder_.path() + "/~big.bin"));
  for (int k = 0; k < 5; ++k)
    ASSERT_TRUE(test::WriteAll(Folder() + "/~big.bin/segment" + std::to_string(k),
                               test::RandomBytes(0, 1000, 40 + k)));
  window_->MP_ReadDownloadList(nginx.Url("/big.bin"), "", false);
  window_->PushButton1->Push();
  ASSERT_TRUE(QueueIdle(*window_));
  EXPECT_EQ(HistoryResults(), (std::vector<std::string>{"OK"})) << myglobal::g_ErrorLog;
  EXPECT_TRUE(File("big.bin") == test::RandomBytes(0, 600000, 33));
  for (int k = 0; k < 5; ++k)
    EXPECT_TRUE(File("~big.bin/segment" + std::to_string(k)) == test::RandomBytes(0, 1000, 40 + k));
}

INSTANTIATE_TEST_SUITE_P(BackEnds, ResumeRoad, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? "Curl" : "Socket";
                         });

}  // namespace
