#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QTemporaryDir>

#include <unistd.h>

#include "platform/io/BinaryStream.h"
#include "platform/text/CRC32.h"
#include "platform/text/MD5.h"
#include "prefs/Pref.h"
#include "support/FileSizeLimit.h"
#include "support/RandomData.h"
#include "support/RunUntil.h"
#include "transfer/FileJointThread.h"
#include "transfer/JointModule.h"

namespace {

using transfer::FileJointThread;

struct FakeWindow : transfer::SegmentJointWindow {
  Item item;
  std::shared_ptr<FileJointThread> current;
  std::string label;
  std::vector<std::string> errorLog;
  struct History {
    std::string result, url, fileName, size, comment;
  };
  std::vector<History> history;
  int completions = 0;

  Item JointItem() const override { return item; }
  bool IsCurrentJoint(const FileJointThread& task) const override { return current.get() == &task; }
  void SetVerificationText(const std::string& text) override { label = text; }
  void ErrorLogPrint(const std::string& message) override { errorLog.push_back(message); }
  void Log(const std::string& result, const std::string& url, const std::string& fileName,
           const std::string& size, const std::string& comment) override {
    history.push_back({result, url, fileName, size, comment});
  }
  void MP_SegmentJointAllComplete() override { ++completions; }
};

std::string ReadFile(const pf::FolderItem& file) {
  auto s = pf::BinaryStream::Open(file);
  return s ? s->ReadAll() : std::string();
}

class FileJointTest : public testing::Test {
 protected:
  void SetUp() override {
    myglobal::Pref = prefa{};
    // Each call gets a folder of its own, so that table cases do not see each other's files.
    root_ = pf::FolderItem(dir_.path().toStdString() + "/" + std::to_string(++runs_));
    ASSERT_TRUE(root_.CreateAsFolder());
    window_ = std::make_shared<FakeWindow>();
    window_->item.segmentDownloadFolder = root_;
    window_->item.originalURL = "http://example.org/data.bin";
    window_->item.currentURL = "http://mirror.example.org/data.bin";
    window_->item.comment = "note";
  }

  // Five segment files of the given sizes in "~data.bin"; answers the whole content.
  std::string MakeSegments(const std::vector<size_t>& sizes) {
    segFolder_ = root_.Child("~data.bin");
    EXPECT_TRUE(segFolder_.CreateAsFolder());
    std::string whole;
    uint64_t offset = 0;
    for (size_t i = 0; i < sizes.size(); ++i) {
      planned_[i] = static_cast<int64_t>(sizes[i]);
      const std::string part = test::RandomBytes(offset, sizes[i], 11);
      offset += sizes[i];
      whole += part;
      auto s = pf::BinaryStream::Create(segFolder_.Child("segment" + std::to_string(i)));
      EXPECT_TRUE(s && s->Write(part) && s->Close());
      written_[i] = pf::FileIdentity::At(segFolder_.Child("segment" + std::to_string(i)));
    }
    return whole;
  }

  std::shared_ptr<FileJointThread> Task(const std::string& crc = "") {
    auto task = std::make_shared<FileJointThread>();
    task->p_DownloadWindow = window_;
    task->p_outF = segFolder_.Child("segment0");
    task->p_SegmentLength = planned_;
    task->p_SegmentFile = written_;
    for (int i = 1; i <= 4; ++i) task->p_inF[i] = segFolder_.Child("segment" + std::to_string(i));
    task->p_FileName = "data.bin";
    task->p_OriginalURL = "http://example.org/data.bin";
    task->p_CRC = crc;
    task->p_RetryMs = 200;
    window_->current = task;
    return task;
  }

  pf::FolderItem Segment(int i) const { return segFolder_.Child("segment" + std::to_string(i)); }

  void RunToEnd(const std::shared_ptr<FileJointThread>& task) {
    task->Start();
    ASSERT_TRUE(
        test::RunUntil([&] { return task->State() == pf::Thread::States::NotRunning; }, 20000));
  }

  QTemporaryDir dir_;
  int runs_ = 0;
  pf::FolderItem root_;
  pf::FolderItem segFolder_;
  std::array<int64_t, 5> planned_{};
  std::array<pf::FileIdentity, 5> written_{};  // the files the segments wrote
  std::shared_ptr<FakeWindow> window_;
};

TEST_F(FileJointTest, JoinsInOrderMovesOutAndRemovesTheSegmentFolder) {
  const std::string whole = MakeSegments({102401, 102400, 102400, 102400, 102400});
  myglobal::Pref.FileComment = 1;
  auto task = Task();
  task->p_OriginalURL = "http://user:secret@example.org/data.bin";
  RunToEnd(task);
  const pf::FolderItem final = root_.Child("data.bin");
  EXPECT_TRUE(ReadFile(final) == whole);
  EXPECT_FALSE(segFolder_.Exists());
  EXPECT_EQ(final.Comment(), "http://example.org/data.bin");  // no password in the comment
  ASSERT_EQ(window_->history.size(), 1u);
  EXPECT_EQ(window_->history[0].result, "OK 分割DL");
  EXPECT_EQ(window_->history[0].url, "http://example.org/data.bin");
  EXPECT_EQ(window_->history[0].size, "500 KB");
  EXPECT_EQ(window_->history[0].comment, "note");
  EXPECT_EQ(window_->label, "");
  EXPECT_EQ(window_->completions, 1);
}

TEST_F(FileJointTest, VerifiesTheJoinedFile) {
  struct Case {
    std::string name;
    bool lower;
    bool wrong;
    bool md5;
  } cases[] = {{"crc", false, false, false},      {"crc lower", true, false, false},
               {"md5", false, false, true},       {"md5 lower", true, false, true},
               {"crc wrong", false, true, false}, {"md5 wrong", false, true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    const std::string whole = MakeSegments({1001, 1000, 1000, 1000, 1003});
    std::string hash =
        c.md5 ? pf::EncodeHex(pf::MD5(whole), !c.lower) : pf::CRC32Text(pf::CRC32(whole));
    if (c.lower && !c.md5) {
      for (char& ch : hash) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    }
    if (c.wrong) hash[0] = hash[0] == '0' ? '1' : '0';
    auto task = Task(hash);
    RunToEnd(task);
    const pf::FolderItem final = root_.Child("data.bin");
    ASSERT_EQ(window_->history.size(), 1u);
    EXPECT_EQ(window_->history[0].size, "5 KB");
    EXPECT_FALSE(segFolder_.Exists());
    if (c.wrong) {
      EXPECT_FALSE(final.Exists());
      EXPECT_EQ(window_->label, "ハッシュ不一致");
      EXPECT_EQ(window_->history[0].result, "Error ハッシュ不一致");
      ASSERT_EQ(window_->errorLog.size(), 1u);
      EXPECT_EQ(window_->errorLog[0],
                "Download Error - http://mirror.example.org/data.bin    ハッシュ不一致");
    } else {
      EXPECT_TRUE(ReadFile(final) == whole);
      EXPECT_EQ(window_->label, "検証完了  ハッシュ値が一致しました");
      EXPECT_EQ(window_->history[0].result, "OK 分割DL検証済");
      EXPECT_TRUE(window_->errorLog.empty());
    }
    EXPECT_EQ(window_->completions, 1);
  }
}

TEST_F(FileJointTest, HashOfUnknownLengthKeepsTheFileUnverified) {
  const std::string whole = MakeSegments({11, 10, 10, 10, 13});
  auto task = Task("ABCD");
  RunToEnd(task);
  EXPECT_TRUE(ReadFile(root_.Child("data.bin")) == whole);
  ASSERT_EQ(window_->history.size(), 1u);
  EXPECT_EQ(window_->history[0].result, "OK 分割DL");
  EXPECT_EQ(window_->errorLog.size(), 1u);
  EXPECT_EQ(window_->label, "ハッシュ未検証");
}

TEST_F(FileJointTest, ExistingTargetIsKeptAndTheJoinTakesAFreeName) {
  const std::string whole = MakeSegments({11, 10, 10, 10, 13});
  {
    auto s = pf::BinaryStream::Create(root_.Child("data.bin"));
    ASSERT_TRUE(s && s->Write("older") && s->Close());
    auto t = pf::BinaryStream::Create(root_.Child("data1.bin"));
    ASSERT_TRUE(t && t->Write("older too") && t->Close());
  }
  auto task = Task();
  RunToEnd(task);
  EXPECT_EQ(ReadFile(root_.Child("data.bin")), "older");
  EXPECT_EQ(ReadFile(root_.Child("data1.bin")), "older too");
  EXPECT_TRUE(ReadFile(root_.Child("data2.bin")) == whole);
  ASSERT_EQ(window_->history.size(), 1u);
  EXPECT_EQ(window_->history[0].fileName, "data2.bin");
  EXPECT_FALSE(segFolder_.Exists());
}

// A segment that is not as planned is never appended: the joined file would not be the
// download. Nothing is appended, the SegmentFolder stays whole for a resume.
TEST_F(FileJointTest, SegmentsNotAsPlannedStopTheJoinBeforeAnyAppend) {
  struct Case {
    const char* name;
    std::function<void()> spoil;
  } cases[] = {
      {"missing", [this] { ASSERT_TRUE(Segment(2).Delete()); }},
      {"short", [this] { ASSERT_TRUE(Segment(4).Truncate(12)); }},
      {"short first", [this] { ASSERT_TRUE(Segment(0).Truncate(10)); }},
      {"overlong",
       [this] {
         auto s = pf::BinaryStream::Open(Segment(1), true);
         s->SetPosition(10);
         ASSERT_TRUE(s->Write("x") && s->Close());
       }},
      {"planned otherwise", [this] { planned_[3] = 11; }},
      {"link of the right length",
       [this] {
         const std::string outside = root_.NativePath() + "/outside";
         auto s = pf::BinaryStream::Create(pf::FolderItem(outside));
         ASSERT_TRUE(s && s->Write("0123456789") && s->Close());
         ASSERT_TRUE(Segment(3).Delete());
         ASSERT_EQ(symlink(outside.c_str(), Segment(3).NativePath().c_str()), 0);
       }},
      // A hard link of the right length put at a part: the join would write into a file
      // outside the folder.
      {"another file linked at the first part",
       [this] {
         const std::string outside = root_.NativePath() + "/outside";
         auto s = pf::BinaryStream::Create(pf::FolderItem(outside));
         ASSERT_TRUE(s && s->Write("0123456789a") && s->Close());
         ASSERT_TRUE(Segment(0).Delete());
         ASSERT_EQ(::link(outside.c_str(), Segment(0).NativePath().c_str()), 0);
       }},
      {"another file linked at a later part",
       [this] {
         const std::string outside = root_.NativePath() + "/outside";
         auto s = pf::BinaryStream::Create(pf::FolderItem(outside));
         ASSERT_TRUE(s && s->Write("0123456789") && s->Close());
         ASSERT_TRUE(Segment(2).Delete());
         ASSERT_EQ(::link(outside.c_str(), Segment(2).NativePath().c_str()), 0);
       }},
      {"the first part given a second name outside",
       [this] {
         ASSERT_EQ(
             ::link(Segment(0).NativePath().c_str(), (root_.NativePath() + "/outside").c_str()), 0);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    MakeSegments({11, 10, 10, 10, 13});
    c.spoil();
    const int64_t firstLength = Segment(0).Length();
    const pf::FolderItem outside = root_.Child("outside");
    const std::string outsideBytes = outside.Exists() ? ReadFile(outside) : "";
    auto task = Task();
    RunToEnd(task);
    EXPECT_TRUE(ReadFile(outside) == outsideBytes);
    EXPECT_FALSE(root_.Child("data.bin").Exists());
    EXPECT_EQ(Segment(0).Length(), firstLength);
    for (int i = 1; i <= 4; ++i) {
      EXPECT_EQ(Segment(i).Exists(), i != 2 || std::string(c.name) != "missing") << i;
    }
    ASSERT_EQ(window_->history.size(), 1u);
    EXPECT_EQ(window_->history[0].result, "Error セグメント破損");
    EXPECT_EQ(window_->history[0].size, "不明");
    ASSERT_EQ(window_->errorLog.size(), 1u);
    EXPECT_EQ(window_->errorLog[0],
              "Download Error - http://mirror.example.org/data.bin    セグメント破損エラー");
    EXPECT_EQ(window_->completions, 1);
  }
}

// A join that cannot write its file fails with every part still there, the first one cut back
// to its own bytes, so that another join can begin again.
TEST_F(FileJointTest, FailedWriteOfTheJoinedFileKeepsEveryPart) {
  const std::string whole = MakeSegments({20001, 20000, 20000, 20000, 20000});
  auto task = Task();
  {
    test::FileSizeLimit limit(70000);  // the third part's bytes do not fit
    RunToEnd(task);
  }
  EXPECT_FALSE(root_.Child("data.bin").Exists());
  for (int i = 0; i <= 4; ++i) EXPECT_EQ(Segment(i).Length(), planned_[i]) << i;
  ASSERT_EQ(window_->history.size(), 1u);
  EXPECT_EQ(window_->history[0].result, "Error セグメント保存エラー");
  ASSERT_EQ(window_->errorLog.size(), 1u);
  EXPECT_EQ(window_->errorLog[0],
            "Download Error - http://mirror.example.org/data.bin    セグメント結合エラー");
}

// The same when the SegmentFolder itself is a link: its segments are someone else's files.
TEST_F(FileJointTest, LinkedSegmentFolderIsNotJoined) {
  const std::string whole = MakeSegments({11, 10, 10, 10, 13});
  const pf::FolderItem real = root_.Child("elsewhere");
  ASSERT_TRUE(segFolder_.MoveFileTo(real));
  ASSERT_EQ(symlink(real.NativePath().c_str(), root_.Child("~data.bin").NativePath().c_str()), 0);
  segFolder_ = root_.Child("~data.bin");
  auto task = Task();
  RunToEnd(task);
  EXPECT_FALSE(root_.Child("data.bin").Exists());
  EXPECT_EQ(real.Child("segment0").Length(), 11);
  ASSERT_EQ(window_->history.size(), 1u);
  EXPECT_EQ(window_->history[0].result, "Error セグメント破損");
}

// A stop, the window's close or the quit lets go of the join: the item comes back, so nothing
// is told, no file takes its name and the parts stay as the segments wrote them.
TEST_F(FileJointTest, StoppedWindowTellsNothingAndKeepsTheParts) {
  MakeSegments({11, 10, 10, 10, 13});
  auto task = Task();
  task->Start();
  window_->current.reset();  // the window's stop lets go of the task
  ASSERT_TRUE(
      test::RunUntil([&] { return task->State() == pf::Thread::States::NotRunning; }, 20000));
  EXPECT_FALSE(root_.Child("data.bin").Exists());
  EXPECT_TRUE(window_->history.empty());
  EXPECT_EQ(window_->completions, 0);
  const int64_t lengths[] = {11, 10, 10, 10, 13};
  for (int i = 0; i < 5; ++i)
    EXPECT_EQ(segFolder_.Child("segment" + std::to_string(i)).Length(), lengths[i]) << i;
}

TEST(JointModule, AppendsAndRefusesMissingFiles) {
  QTemporaryDir dir;
  pf::FolderItem root(dir.path().toStdString());
  auto write = [&](const std::string& name, const std::string& bytes) {
    auto s = pf::BinaryStream::Create(root.Child(name));
    ASSERT_TRUE(s && s->Write(bytes) && s->Close());
  };
  write("a", "head-");
  write("b", "tail");
  EXPECT_TRUE(JointModule::MG_Joint(root.Child("b"), root.Child("a")));
  EXPECT_EQ(ReadFile(root.Child("a")), "head-tail");
  EXPECT_TRUE(JointModule::MG_Joint(root.Child("b"), root.Child("new")));
  EXPECT_EQ(ReadFile(root.Child("new")), "tail");
  EXPECT_FALSE(JointModule::MG_Joint(root.Child("missing"), root.Child("a")));
  EXPECT_FALSE(JointModule::MG_Joint(pf::FolderItem(), root.Child("a")));
  EXPECT_EQ(ReadFile(root.Child("a")), "head-tail");
}

}  // namespace
