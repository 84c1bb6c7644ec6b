#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QTemporaryDir>

#include "platform/io/BinaryStream.h"
#include "prefs/Pref.h"
#include "support/RandomData.h"
#include "support/RunUntil.h"
#include "support/ScriptedHttpServer.h"
#include "support/TransferEvents.h"
#include "transfer/FileJointThread.h"
#include "transfer/SpeedDownloadSocket.h"

namespace {

std::string ReadAll(const pf::FolderItem& file) {
  auto s = pf::BinaryStream::Open(file);
  return s ? s->ReadAll() : std::string();
}

void WriteAll(const pf::FolderItem& file, const std::string& bytes) {
  auto s = pf::BinaryStream::Create(file);
  ASSERT_TRUE(s && s->Write(bytes) && s->Close());
}

std::string Partial(const std::string& body, int64_t first, int64_t total) {
  return "HTTP/1.1 206 Partial Content\r\nContent-Range: bytes " + std::to_string(first) + "-" +
         std::to_string(first + static_cast<int64_t>(body.size()) - 1) + "/" +
         std::to_string(total) + "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" +
         body;
}

std::string Whole(const std::string& body) {
  return "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

// Every "~f.bin" below `root`, wherever a layout may have put it.
std::vector<std::string> SegmentFolders(const pf::FolderItem& root) {
  std::vector<std::string> found;
  for (const auto& e : std::filesystem::recursive_directory_iterator(root.NativePath()))
    if (e.path().filename() == "~f.bin") found.push_back(e.path().string());
  return found;
}

// Lets a test act right after a data event has been handled, as a window's stop would.
class HookedSocket : public SpeedDownloadSocket {
 public:
  std::function<void()> afterFirstData;

 protected:
  void Event_DataAvailable() override {
    SpeedDownloadSocket::Event_DataAvailable();
    if (auto hook = std::exchange(afterFirstData, nullptr)) hook();
  }
};

using Outcome = test::TransferEvents;

// A 500-byte file cut with seg = 100: starts 1, 101, 201, 301, 401.
class SegmentEdgeTest : public testing::Test {
 protected:
  void SetUp() override {
    myglobal::Pref = prefa{};
    folder_ = pf::FolderItem(dir_.path().toStdString());
    file_ = test::RandomBytes(0, 500, 21);
  }

  static int64_t First(int id) { return id == 0 ? 0 : 100 * id + 1; }
  static int64_t Length(int id) { return id == 0 ? 101 : id == 4 ? 99 : 100; }
  std::string Range(int id) const { return file_.substr(First(id), Length(id)); }

  void Configure(SpeedDownloadSocket& s, int id, int sameFileName = 0) {
    s.MP_Initialize();
    s.ID = id;
    s.StartFileSize = id == 0 ? 1 : 100 * id + 1;
    s.SegmentSize = id == 4 ? 96 : 100;
    s.FinalSegmentCheck = id == 4;
    s.SameFileName = sameFileName;
    s.TrueFileName = s.SaveFileName = "f.bin";
    s.TimeOut = 5000;
  }

  void Start(SpeedDownloadSocket& s, const std::string& url, const pf::FolderItem& folder) {
    s.MP_DownloadStart(url, folder, "", 0, "", "segment" + std::to_string(s.ID));
  }

  pf::FolderItem SegmentFile(int id) const {
    return folder_.Child("~f.bin").Child("segment" + std::to_string(id));
  }

  void Seed(int id, const std::string& bytes) {
    const pf::FolderItem seg = folder_.Child("~f.bin");
    if (!seg.Exists()) {
      ASSERT_TRUE(seg.CreateAsFolder());
    }
    WriteAll(SegmentFile(id), bytes);
  }

  // Runs segment `id` against `server` until it is idle or has failed.
  Outcome Run(test::ScriptedHttpServer& server, int id, int sameFileName = 0) {
    SpeedDownloadSocket s;
    Outcome out;
    out.Bind(s);
    Configure(s, id, sameFileName);
    Start(s, server.Url("/f.bin"), folder_);
    EXPECT_TRUE(test::RunUntil([&] { return out.Ended(); }));
    test::RunFor(30);
    return out;
  }

  QTemporaryDir dir_;
  pf::FolderItem folder_;
  std::string file_;
};

TEST_F(SegmentEdgeTest, ResumedAndOneByteShortFilesAskForTheirRest) {
  struct Case {
    int id;
    size_t have;
    std::string range;
  } cases[] = {{0, 15, "bytes=15-100"}, {4, 15, "bytes=416-"}, {0, 100, "bytes=100-100"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.range);
    SetUp();
    Seed(c.id, Range(c.id).substr(0, c.have));
    test::ScriptedHttpServer server;
    server.Add(test::Script::Answer(Partial(Range(c.id), First(c.id), 500)));
    server.Add(
        test::Script::Answer(Partial(Range(c.id).substr(c.have), First(c.id) + c.have, 500)));
    const Outcome out = Run(server, c.id);
    EXPECT_TRUE(out.errors.empty());
    EXPECT_EQ(out.completions, 1);
    EXPECT_EQ(out.resumeFrom, static_cast<double>(c.have));
    EXPECT_NE(server.Request(1).find("Range: " + c.range + "\r\n"), std::string::npos)
        << server.Request(1);
    EXPECT_TRUE(ReadAll(SegmentFile(c.id)) == Range(c.id));
  }
}

// The same-name policy is for the final file: a segment file is always this download's own.
TEST_F(SegmentEdgeTest, SegmentFilesAreContinuedUnderEveryPolicyAndCutToTheirRange) {
  for (int policy : {1, 2, 3}) {
    SCOPED_TRACE(policy);
    SetUp();
    Seed(2, Range(2).substr(0, 15));
    test::ScriptedHttpServer server;
    server.Add(test::Script::Answer(Partial(Range(2), 201, 500)));
    server.Add(test::Script::Answer(Partial(Range(2).substr(15), 216, 500)));
    const Outcome out = Run(server, 2, policy);
    EXPECT_TRUE(out.errors.empty());
    EXPECT_NE(server.Request(1).find("Range: bytes=216-300\r\n"), std::string::npos);
    EXPECT_TRUE(ReadAll(SegmentFile(2)) == Range(2));
    EXPECT_EQ(SegmentFolders(folder_).size(), 1u);
    EXPECT_EQ(
        std::distance(std::filesystem::directory_iterator(folder_.Child("~f.bin").NativePath()),
                      std::filesystem::directory_iterator()),
        1);  // no numbered twin beside it
  }

  // Bytes past the range are cut off, and the whole range left is complete at once.
  SetUp();
  Seed(1, Range(1) + "stale tail from an older run");
  test::ScriptedHttpServer server;
  server.Add(test::Script::Answer(Partial(Range(1), 101, 500)));
  const Outcome out = Run(server, 1);
  EXPECT_TRUE(out.errors.empty());
  EXPECT_EQ(out.completions, 1);
  EXPECT_TRUE(ReadAll(SegmentFile(1)) == Range(1));
}

// A server that ignores Range answers 200 with the whole file: only a fresh first segment can
// use it, and only its own bytes go into its file.
TEST_F(SegmentEdgeTest, WholeFileAnswerFillsOnlyAFreshFirstSegment) {
  test::ScriptedHttpServer server;
  server.SetFallback(test::Script::Answer(Whole(file_)));
  const Outcome out = Run(server, 0);
  EXPECT_TRUE(out.errors.empty());
  EXPECT_EQ(out.completions, 1);
  EXPECT_TRUE(ReadAll(SegmentFile(0)) == Range(0));
  for (int id : {1, 4}) {
    SCOPED_TRACE(id);
    EXPECT_EQ(Run(server, id).errors, std::vector<int>{5});
    EXPECT_FALSE(SegmentFile(id).Exists());
  }
}

// The transfer answer of a resumed segment must start right after the bytes it holds.
TEST_F(SegmentEdgeTest, AnswersNotContinuingAResumedFileLeaveItAsItWas) {
  struct Case {
    std::string name;
    int id;
    std::string answer;
  } cases[] = {
      {"range from its start again", 2, Partial(Range(2), 201, 500)},
      {"range without Content-Range", 2,
       "HTTP/1.1 206 Partial Content\r\nContent-Length: 85\r\n\r\n" + Range(2).substr(15)},
      {"whole file", 2, Whole(file_)},
      {"whole file to the first segment", 0, Whole(file_)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    const std::string have = Range(c.id).substr(0, 15);
    Seed(c.id, have);
    test::ScriptedHttpServer server;
    server.Add(test::Script::Answer(c.id == 0 ? Whole(file_) : Partial(Range(c.id), 201, 500)));
    server.Add(test::Script::Answer(c.answer));
    EXPECT_EQ(Run(server, c.id).errors, std::vector<int>{5});
    EXPECT_TRUE(ReadAll(SegmentFile(c.id)) == have);
  }
}

TEST_F(SegmentEdgeTest, MetaTagInsideARangeIsFileData) {
  std::string body = "<META HTTP-EQUIV=\"Refresh\" CONTENT=\"0;URL=http://127.0.0.1:9/other\">";
  body += std::string(100 - body.size(), 'x');
  test::ScriptedHttpServer server;
  server.Add(test::Script::Answer(Partial(body, 101, 500)));
  const Outcome out = Run(server, 1);
  EXPECT_TRUE(out.errors.empty());
  EXPECT_EQ(out.completions, 1);
  EXPECT_EQ(server.Connections(), 1);
  EXPECT_EQ(ReadAll(SegmentFile(1)), body);
}

// Answers cut at awkward places reach the segment file intact: a head split anywhere around
// its blank line, and a chunked 200 to a fresh first segment split inside sizes, data and
// line ends.
TEST_F(SegmentEdgeTest, SplitHeadsAndChunkedBodiesReachTheFileIntact) {
  // Piece sizes that cut `bytes` after each of the ascending offsets.
  auto cutAt = [](const std::string& bytes, const std::vector<size_t>& offsets, int delayMs) {
    std::vector<size_t> sizes;
    size_t from = 0;
    for (size_t o : offsets) {
      sizes.push_back(o - from);
      from = o;
    }
    return test::Reply::Chunks(bytes, sizes, delayMs);
  };
  const std::string partial = Partial(Range(1), 101, 500);
  const size_t partialHead = partial.find("\r\n\r\n") + 4;
  const std::string chunkedHead = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";
  const size_t h = chunkedHead.size();
  // The whole file, as a server that ignores Range sends it.
  const std::string chunked = chunkedHead + "7\r\n" + file_.substr(0, 7) + "\r\n32;x=\"a;b\"\r\n" +
                              file_.substr(7, 50) + "\r\n3\r\n" + file_.substr(57, 3) +
                              "\r\nC8\r\n" + file_.substr(60, 200) + "\r\nf0\r\n" +
                              file_.substr(260, 240) + "\r\n0\r\n\r\n";
  const std::string garbage = chunkedHead + "7\r\n" + file_.substr(0, 7) + "\r\nzz\r\n";

  struct Case {
    std::string name;
    int id;
    test::Reply reply;
    std::vector<int> errors;
    std::string file;
  };
  std::vector<Case> cases;
  for (size_t cut = partialHead - 5; cut <= partialHead + 1; ++cut)
    cases.push_back(
        {"206 cut at " + std::to_string(cut) + " of head " + std::to_string(partialHead),
         1,
         cutAt(partial, {cut}, 10),
         {},
         Range(1)});
  cases.push_back({"chunked, head alone first",
                   0,
                   cutAt(chunked, {h, h + 1, h + 2, h + 10, h + 12}, 10),
                   {},
                   Range(0)});
  std::vector<size_t> small;
  for (size_t o = h - 2; o < chunked.size(); o += 5) small.push_back(o);
  cases.push_back({"chunked, in pieces of 5", 0, cutAt(chunked, small, 2), {}, Range(0)});
  // The bytes before the broken size line are good and kept for a resume.
  cases.push_back(
      {"chunked, broken size line", 0, cutAt(garbage, {h + 12}, 10), {5}, file_.substr(0, 7)});

  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    std::filesystem::remove_all(folder_.Child("~f.bin").NativePath());  // a fresh segment
    test::ScriptedHttpServer server;
    server.Add({.replies = {c.reply}});  // judged, then written
    const Outcome out = Run(server, c.id);
    EXPECT_EQ(out.errors, c.errors);
    EXPECT_EQ(out.completions, c.errors.empty() ? 1 : 0);
    EXPECT_EQ(server.Connections(), 1);
    EXPECT_TRUE(ReadAll(SegmentFile(c.id)) == c.file);
  }
}

// A folder task still running when its socket is stopped, or started again for another
// download, must hand nothing over: no segment folder, no connection.
TEST_F(SegmentEdgeTest, LateFolderTaskIsDropped) {
  const pf::FolderItem other(dir_.path().toStdString() + "/other");
  ASSERT_TRUE(other.CreateAsFolder());
  for (const bool restart : {false, true}) {
    SCOPED_TRACE(restart ? "started again" : "stopped");
    test::ScriptedHttpServer first;
    first.Add(test::Script::Answer(Partial(Range(1), 101, 500)));
    first.SetFallback(test::Script::Answer(Partial(Range(1), 101, 500)));
    test::ScriptedHttpServer second;
    second.SetFallback(test::Script::Answer(Partial(Range(1), 101, 500)));
    HookedSocket s;
    Outcome out;
    out.Bind(s);
    Configure(s, 1);
    s.DirectorySave = 3;  // host folder, built by the task
    s.afterFirstData = [&] {
      Configure(s, 1);
      if (restart) {
        s.DirectorySave = 3;
        Start(s, second.Url("/f.bin"), other);
      }
    };
    Start(s, first.Url("/f.bin"), folder_);
    if (restart) {
      ASSERT_TRUE(test::RunUntil([&] { return out.Ended(); }));
      EXPECT_TRUE(out.errors.empty());
      EXPECT_EQ(second.Connections(), 1);
    }
    test::RunFor(300);
    EXPECT_EQ(first.Connections(), 1);  // the check connection only
    std::vector<std::string> made = SegmentFolders(folder_);
    std::erase_if(made, [&](const std::string& p) { return p.rfind(other.NativePath(), 0) == 0; });
    EXPECT_TRUE(made.empty()) << testing::PrintToString(made);
    if (restart) {
      const std::vector<std::string> mine = SegmentFolders(other);
      ASSERT_EQ(mine.size(), 1u);
      EXPECT_TRUE(ReadAll(pf::FolderItem(mine[0]).Child("segment1")) == Range(1));
    } else {
      EXPECT_FALSE(out.Ended());
    }
  }
}

struct JoinWindow : transfer::SegmentJointWindow {
  Item item;
  std::shared_ptr<transfer::FileJointThread> current;
  std::vector<std::string> history;
  std::vector<std::string> errorLog;
  int completions = 0;
  Item JointItem() const override { return item; }
  pf::FolderItem segments;  // every part in it is complete
  std::optional<pf::FileIdentity> CompletePart(int k) const override {
    return pf::FileIdentity::At(segments.Child("segment" + std::to_string(k)));
  }
  bool IsCurrentJoint(const transfer::FileJointThread& t) const override {
    return current.get() == &t;
  }
  void SetVerificationText(const std::string&) override {}
  void ErrorLogPrint(const std::string& message) override { errorLog.push_back(message); }
  void Log(const std::string& result, const std::string&, const std::string&, const std::string&,
           const std::string&) override {
    history.push_back(result);
  }
  void MP_SegmentJointAllComplete() override { ++completions; }
};

class SegmentJoin : public testing::Test {
 protected:
  void SetUp() override {
    myglobal::Pref = prefa{};
    ASSERT_TRUE(seg_.CreateAsFolder());
    for (int i = 0; i < 5; ++i) {
      const std::string part = test::RandomBytes(whole_.size(), 10 + i, 4);
      whole_ += part;
      WriteAll(seg_.Child("segment" + std::to_string(i)), part);
    }
    window_->item.segmentDownloadFolder = root_;
    window_->item.currentURL = "http://example.org/data.bin";
    window_->segments = seg_;
  }

  void Join() {
    auto task = std::make_shared<transfer::FileJointThread>();
    task->p_DownloadWindow = window_;
    task->p_outF = seg_.Child("segment0");
    for (int i = 1; i <= 4; ++i) task->p_inF[i] = seg_.Child("segment" + std::to_string(i));
    for (int i = 0; i < 5; ++i) {
      task->p_SegmentLength[i] = 10 + i;
      task->p_SegmentFile[i] = pf::FileIdentity::At(seg_.Child("segment" + std::to_string(i)));
    }
    task->p_FileName = "data.bin";
    task->p_RetryMs = 100;
    window_->current = task;
    task->Start();
    ASSERT_TRUE(
        test::RunUntil([&] { return task->State() == pf::Thread::States::NotRunning; }, 10000));
  }

  QTemporaryDir dir_;
  const pf::FolderItem root_{dir_.path().toStdString()};
  const pf::FolderItem seg_ = root_.Child("~data.bin");
  std::string whole_;
  std::shared_ptr<JoinWindow> window_ = std::make_shared<JoinWindow>();
};

// When the joined file cannot be moved out, it stays where it is, with its folder: segment0
// holds the file, every other part its length.
TEST_F(SegmentJoin, FailedMoveKeepsTheJoinedFileInTheSegmentFolder) {
  window_->item.segmentDownloadFolder = root_.Child("gone");  // the download folder went away
  Join();
  const pf::FolderItem& seg = seg_;
  const std::string& whole = whole_;
  const auto& window = window_;
  ASSERT_TRUE(seg.Exists());
  EXPECT_TRUE(ReadAll(seg.Child("segment0")) == whole);
  for (int i = 1; i <= 4; ++i) EXPECT_EQ(seg.Child("segment" + std::to_string(i)).Length(), 10 + i);
  EXPECT_EQ(window->history, std::vector<std::string>{"Error セグメント保存エラー"});
  EXPECT_EQ(window->errorLog.size(), 1u);
  EXPECT_EQ(window->completions, 1);
}

// A file of the final name left inside the segment folder (an earlier join that could not move
// out) must not block the next join.
TEST_F(SegmentJoin, LeftoverOfTheFinalNameInsideTheSegmentFolder) {
  WriteAll(seg_.Child("data.bin"), "joined by an earlier attempt");
  Join();
  EXPECT_TRUE(ReadAll(root_.Child("data.bin")) == whole_);
  EXPECT_FALSE(seg_.Exists());
  EXPECT_EQ(window_->history, std::vector<std::string>{"OK 分割DL"});
}

}  // namespace
