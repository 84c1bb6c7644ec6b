// The join of a split through a real headless download window, on the socket and the curl back
// end: what a kill leaves in the middle of the join, or just after it, is taken up by the next
// start without fetching again what is on disk; a name in the segment folder that is not the
// item's own file is unlinked, never written through; a hidden folder a kill left goes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <algorithm>
#include <atomic>
#include <string>
#include <vector>

#include "WindowFixture.h"
#include "app/myglobal.h"
#include "downloadwindow/SegmentPlan.h"
#include "platform/io/FileCopy.h"
#include "support/FileBytes.h"
#include "support/RandomData.h"
#include "support/RangedAnswer.h"
#include "support/ScriptedHttpServer.h"
#include "transfer/PartialMark.h"
#include "transfer/SegmentFolder.h"

namespace {

using test::ReadAll;

constexpr int64_t kSize = 1200000;
const char* const kETag = "\"v1\"";

// Serves one file with a strong ETag, whole or by range, and counts what is asked of it: the
// bytes of the ranges, and the requests of the whole file (the probe's, which reads its head).
class VersionedServer {
 public:
  explicit VersionedServer(std::string body) : body_(std::move(body)) {
    server_.SetResponder([this](const std::string& head) {
      const int64_t size = static_cast<int64_t>(body_.size());
      const auto [from, to] = test::RangeOf(head, size);
      std::string answer;
      std::string part;
      const bool headOnly = head.rfind("HEAD ", 0) == 0;
      if (from < 0) {
        answer = "HTTP/1.1 200 OK\r\n";
        part = body_;
        if (!headOnly) ++whole_;
      } else {
        if (!headOnly) asked_ += to - from + 1;
        part = body_.substr(static_cast<size_t>(from), static_cast<size_t>(to - from + 1));
        answer = "HTTP/1.1 206 Partial Content\r\nContent-Range: bytes " + std::to_string(from) +
                 "-" + std::to_string(to) + "/" + std::to_string(size) + "\r\n";
      }
      answer += std::string("ETag: ") + kETag +
                "\r\nAccept-Ranges: bytes\r\nContent-Length: " + std::to_string(part.size()) +
                "\r\n\r\n";
      if (headOnly) return test::Script::Answer(answer);
      return test::Script::Answer(answer + part);
    });
  }
  std::string Url(const std::string& path) const { return server_.Url(path); }
  int64_t Asked() const { return asked_; }
  int Whole() const { return whole_; }

 private:
  test::ScriptedHttpServer server_;
  std::string body_;
  std::atomic<int64_t> asked_{0};
  std::atomic<int> whole_{0};
};

class SplitJoinRoad : public WindowFixture, public ::testing::WithParamInterface<bool> {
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
  std::string Segments() const { return Folder() + "/~j.bin"; }
  std::string Part(int k) const { return Segments() + "/segment" + std::to_string(k); }
  QStringList Entries() const {
    return QDir(folder_.path())
        .entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);
  }
  std::vector<std::string> Run(const std::string& url) {
    window_->MP_ReadDownloadList(url, "", false);
    window_->PushButton1->Push();
    EXPECT_TRUE(QueueIdle(*window_, 60000));
    return HistoryResults();
  }
  // The item's own segment folder, as its first try claimed it.
  void Claim(const std::string& url) {
    ASSERT_TRUE(transfer::PartialMark::ClaimFolder(pf::FolderItem(Segments()), url, kETag));
  }

  QTemporaryDir folder_;
  pf::Ref<DownloadWindow> window_;
};

// Frees `length` bytes from `offset` as the join does, the length kept.
bool Free(const std::string& path, int64_t offset, int64_t length) {
  const int fd = ::open(path.c_str(), O_WRONLY);
  if (fd < 0) return false;
  const bool ok = pf::io::PunchHole(fd, offset, length) == 0;
  ::close(fd);
  return ok;
}

// A kill at each moment of the join leaves every byte once: segment0 holds the front joined so
// far, the parts taken in whole keep their length with their blocks freed. The next start joins the
// rest without asking the server for any of it again.
TEST_P(SplitJoinRoad, AKillInTheJoinLeavesWhatTheNextStartJoins) {
  const std::string body = test::RandomBytes(0, kSize, 81);
  const SegmentPlan plan = SegmentPlan::Make(kSize);
  std::vector<int64_t> start(5), length(5);
  for (int k = 0, at = 0; k < 5; at += static_cast<int>(plan.ExpectedLength(k)), ++k) {
    start[k] = at;
    length[k] = plan.ExpectedLength(k);
  }
  // Bytes of the file in segment0 when the kill came.
  const struct {
    const char* moment;
    int64_t joined;
  } cases[] = {
      {"every part complete", length[0]},
      {"part 1 taken in", start[2]},
      {"in the middle of part 2", start[2] + length[2] / 2},
      {"every part taken in", kSize},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.moment);
    VersionedServer server(body);
    const std::string url = server.Url("/j.bin");
    Claim(url);
    ASSERT_TRUE(test::WriteAll(Part(0), body.substr(0, static_cast<size_t>(c.joined))));
    for (int k = 1; k < 5; ++k) {
      ASSERT_TRUE(test::WriteAll(
          Part(k), body.substr(static_cast<size_t>(start[k]), static_cast<size_t>(length[k]))));
      // A part is freed once all of it is in.
      if (c.joined >= start[k] + length[k] && !Free(Part(k), 0, length[k]))
        GTEST_SKIP() << "no holes on this file system";
    }
    EXPECT_EQ(Run(url).back(), "OK 分割DL") << myglobal::g_ErrorLog;
    EXPECT_TRUE(ReadAll(Folder() + "/j.bin") == body);
    EXPECT_LT(server.Asked(), kSize / 10);
    EXPECT_EQ(server.Whole(), 1);
    EXPECT_EQ(Entries(), QStringList{"j.bin"});
    EXPECT_FALSE(transfer::PartialMark::Owns(pf::FolderItem(Folder() + "/j.bin"), url));
    ASSERT_EQ(::unlink((Folder() + "/j.bin").c_str()), 0);
  }
}

// Killed just after the joined file took its name: it is whole, and its mark names the version
// and vouches for its length. The next start ends it OK without fetching any of it.
TEST_P(SplitJoinRoad, AKillAfterTheJoinsMoveEndsOkAsItIs) {
  const std::string body = test::RandomBytes(0, kSize, 82);
  VersionedServer server(body);
  const std::string url = server.Url("/j.bin");
  const std::string file = Folder() + "/j.bin";
  ASSERT_TRUE(test::WriteAll(file, body));
  ASSERT_TRUE(transfer::PartialMark::Set(pf::FolderItem(file), url,
                                         {.plainBytes = kSize, .validator = kETag}));
  EXPECT_EQ(Run(url), std::vector<std::string>{"OK"}) << myglobal::g_ErrorLog;
  EXPECT_TRUE(ReadAll(file) == body);
  EXPECT_LT(server.Asked(), kSize / 10);
  EXPECT_EQ(server.Whole(), 1);
  EXPECT_EQ(Entries(), QStringList{"j.bin"});
  EXPECT_FALSE(transfer::PartialMark::Owns(pf::FolderItem(file), url));
}

// A link, or a second name of an outside file, put at a segment file: the first try refuses to
// write through it (elsewhere); a later try unlinks it and fetches that segment again, and the
// outside file is never written or cut.
TEST_P(SplitJoinRoad, ANameAtASegmentFileThatIsNotItsOwnIsUnlinked) {
  const std::string body = test::RandomBytes(0, kSize, 83);
  for (const bool symbolic : {true, false}) {
    SCOPED_TRACE(symbolic ? "symbolic link" : "hard link");
    VersionedServer server(body);
    const std::string url = server.Url("/j.bin");
    Claim(url);
    // A stranger's file on the same file system (a hard link needs that), outside the folder.
    QTemporaryDir strangers;
    ASSERT_TRUE(strangers.isValid());
    const std::string outside = strangers.path().toStdString() + "/outside";
    ASSERT_TRUE(test::WriteAll(outside, "keep"));
    ASSERT_EQ(symbolic ? ::symlink(outside.c_str(), Part(2).c_str())
                       : ::link(outside.c_str(), Part(2).c_str()),
              0);
    EXPECT_EQ(Run(url).back(), "OK 分割DL") << myglobal::g_ErrorLog;
    EXPECT_TRUE(ReadAll(Folder() + "/j.bin") == body);
    EXPECT_EQ(ReadAll(outside), "keep");
    EXPECT_EQ(Entries(), QStringList{"j.bin"});
    ::unlink(outside.c_str());
    ASSERT_EQ(::unlink((Folder() + "/j.bin").c_str()), 0);
  }
}

// A kill while a segment folder was made leaves its hidden folder: the next claim in that
// folder removes an empty one that bears the mark (or mkdtemp's bare one), and nothing else.
TEST_P(SplitJoinRoad, AnEmptyHiddenFolderAKillLeftGoes) {
  const std::string body = test::RandomBytes(0, kSize, 84);
  VersionedServer server(body);
  const std::string marked = Folder() + "/.quorvin-aB3dE9";
  const std::string bare = Folder() + "/.quorvin-x0x0x0";
  const std::string full = Folder() + "/.quorvin-fUll00";
  const std::string users = Folder() + "/.quorvin-mine";
  for (const std::string& d : {marked, bare, full, users})
    ASSERT_EQ(::mkdir(d.c_str(), 0700), 0) << d;
  const std::string mark = transfer::PartialMark::Value(server.Url("/other.bin"));
  if (::setxattr(marked.c_str(), std::string(transfer::PartialMark::kAttribute).c_str(),
                 mark.data(), mark.size(), 0) != 0)
    GTEST_SKIP() << "no attributes on this file system";
  ASSERT_EQ(::setxattr(full.c_str(), std::string(transfer::PartialMark::kAttribute).c_str(),
                       mark.data(), mark.size(), 0),
            0);
  ASSERT_TRUE(test::WriteAll(full + "/x", "x"));
  EXPECT_EQ(Run(server.Url("/j.bin")).back(), "OK 分割DL") << myglobal::g_ErrorLog;
  QStringList expected{".quorvin-fUll00", ".quorvin-mine", "j.bin"};
  EXPECT_EQ(Entries(), expected);
}

INSTANTIATE_TEST_SUITE_P(BackEnds, SplitJoinRoad, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? "Curl" : "Socket";
                         });

}  // namespace
