#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>

#include "platform/io/BinaryStream.h"
#include "platform/text/CRC32.h"
#include "platform/text/MD5.h"
#include "support/RandomData.h"
#include "support/RunUntil.h"
#include "transfer/CRCThread.h"
#include "transfer/FileCheck.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>

namespace {

using transfer::FileCheck;
using transfer::HashAnswer;

struct Recorder : transfer::FileCheckOwner {
  std::optional<HashAnswer> answer;
  int calls = 0;
  void MP_Final(HashAnswer a) override {
    answer = a;
    ++calls;
  }
};

class FileCheckTest : public testing::Test {
 protected:
  pf::FolderItem Write(const std::string& name, const std::string& bytes) {
    pf::FolderItem file(dir_.path().toStdString() + "/" + name);
    auto s = pf::BinaryStream::Create(file);
    EXPECT_TRUE(s && s->Write(bytes) && s->Close());
    return file;
  }

  // Runs one check to its answer (or to the time limit).
  std::optional<HashAnswer> Check(const pf::FolderItem& file, const std::string& expected) {
    Recorder owner;
    FileCheck check;
    check.p_DownloadSocket = &owner;
    check.MP_CheckStart(file, expected);
    test::RunUntil([&] { return owner.calls > 0; }, 10000);
    test::RunFor(20);
    EXPECT_LE(owner.calls, 1);
    return owner.answer;
  }

  QTemporaryDir dir_;
};

TEST_F(FileCheckTest, StandardVectors) {
  struct Case {
    std::string data, crc, md5;
  } cases[] = {
      {"", "00000000", "D41D8CD98F00B204E9800998ECF8427E"},
      {"123456789", "CBF43926", "25F9E794323B453885F5181F1B624D0B"},
      {"abc", "352441C2", "900150983CD24FB0D6963F7D28E17F72"},
      {"The quick brown fox jumps over the lazy dog", "414FA339",
       "9E107D9D372BB6826BD81D3542A419D6"},
  };
  for (const Case& c : cases) {
    const pf::FolderItem file = Write("v.bin", c.data);
    EXPECT_EQ(transfer::CRCThread::Compute(file, transfer::CRCThread::kCRC32), c.crc) << c.data;
    EXPECT_EQ(transfer::CRCThread::Compute(file, transfer::CRCThread::kMD5), c.md5) << c.data;
  }
}

// Block edges of the reader and a value whose top bit is set.
TEST_F(FileCheckTest, BlockBoundariesMatchAWholeComputation) {
  for (size_t size :
       {size_t{10240}, size_t{10241}, size_t{262144}, size_t{262145}, size_t{3 * 262144 + 17}}) {
    const std::string bytes = test::RandomBytes(0, size, 7);
    const pf::FolderItem file = Write("b.bin", bytes);
    EXPECT_EQ(transfer::CRCThread::Compute(file, transfer::CRCThread::kCRC32),
              pf::CRC32Text(pf::CRC32(bytes)))
        << size;
    EXPECT_EQ(transfer::CRCThread::Compute(file, transfer::CRCThread::kMD5),
              pf::EncodeHex(pf::MD5(bytes), true))
        << size;
  }
  EXPECT_EQ(pf::CRC32Text(0xF0000001u), "F0000001");
  EXPECT_EQ(pf::CRC32Text(0x1Au), "0000001A");
}

TEST_F(FileCheckTest, AnswersByExpectedText) {
  const pf::FolderItem file = Write("f.bin", "123456789");
  struct Case {
    const char* expected;
    HashAnswer answer;
  } cases[] = {
      {"CBF43926", HashAnswer::Match},
      {"cbf43926", HashAnswer::Match},
      {"  cbF43926\r\n", HashAnswer::Match},  // blanks around a pasted hash
      {"CBF43927", HashAnswer::Mismatch},
      {"ZZZZZZZZ", HashAnswer::Mismatch},
      {"25F9E794323B453885F5181F1B624D0B", HashAnswer::Match},
      {"25f9e794323b453885f5181f1b624d0b", HashAnswer::Match},
      {"25f9e794323b453885f5181f1b624d0c", HashAnswer::Mismatch},
      // Lengths no kind has: the file is kept, not judged.
      {"CBF4", HashAnswer::NotVerified},
      {"CBF4392", HashAnswer::NotVerified},
      {"CBF439260", HashAnswer::NotVerified},
      {"F7C3BC1D808E04732ADF679965CCC34CA7AE3441", HashAnswer::NotVerified},
  };
  for (const Case& c : cases) EXPECT_EQ(Check(file, c.expected), c.answer) << c.expected;
}

TEST_F(FileCheckTest, UnsupportedLengthAnswersInsideTheStart) {
  Recorder owner;
  FileCheck check;
  check.p_DownloadSocket = &owner;
  check.MP_CheckStart(pf::FolderItem(dir_.path().toStdString() + "/missing"), "1234");
  EXPECT_EQ(owner.answer, HashAnswer::NotVerified);
}

// A read failure says nothing against the download: the owner keeps the file, unverified.
TEST_F(FileCheckTest, UnreadableFileIsNotVerified) {
  const pf::FolderItem folder = Write("folder-not-file", "");
  ASSERT_TRUE(folder.Delete() && folder.CreateAsFolder());
  for (const pf::FolderItem& file :
       {pf::FolderItem(dir_.path().toStdString() + "/missing"), folder}) {
    for (const char* expected : {"CBF43926", "25F9E794323B453885F5181F1B624D0B"}) {
      EXPECT_EQ(Check(file, expected), HashAnswer::NotVerified) << file.Name() << expected;
    }
  }
}

TEST_F(FileCheckTest, AbandonedCheckNeverAnswers) {
  const pf::FolderItem file = Write("big.bin", test::RandomBytes(0, 4 << 20, 3));
  Recorder owner;
  {
    FileCheck check;
    check.p_DownloadSocket = &owner;
    check.MP_CheckStart(file, "CBF43926");
    check.MP_Initialize();
    // A second check on the same verifier answers once, for itself.
    check.MP_CheckStart(file, "00000000");
    test::RunUntil([&] { return owner.calls > 0; }, 10000);
    test::RunFor(50);
    EXPECT_EQ(owner.calls, 1);
    EXPECT_EQ(owner.answer, HashAnswer::Mismatch);
    // Dropping the verifier mid-check abandons it too.
    check.MP_CheckStart(file, "00000000");
  }
  test::RunFor(200);
  EXPECT_EQ(owner.calls, 1);
}

// A sparse 1 GiB file of zeros, both kinds, while a timer on the loop must keep ticking: the
// hash yields, so windows and sockets go on during a long check.
TEST_F(FileCheckTest, OneGibibyteMatchesWhileTheLoopKeepsTurning) {
  const pf::FolderItem file(dir_.path().toStdString() + "/zeros.bin");
  {
    const int fd = ::open(file.NativePath().c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, int64_t{1} << 30), 0);
    ::close(fd);
  }
  for (const char* expected : {"5B64C2B0", "cd573cfaace07e7949bc0c46028904ff"}) {
    SCOPED_TRACE(expected);
    QElapsedTimer clock;
    qint64 last = 0;
    qint64 longestGap = 0;
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
      const qint64 now = clock.elapsed();
      longestGap = std::max(longestGap, now - last);
      last = now;
      ++ticks;
    });
    Recorder owner;
    FileCheck check;
    check.p_DownloadSocket = &owner;
    clock.start();
    timer.start(10);
    check.MP_CheckStart(file, expected);
    ASSERT_TRUE(test::RunUntil([&] { return owner.calls > 0; }, 120000));
    timer.stop();
    EXPECT_EQ(owner.answer, HashAnswer::Match);
    EXPECT_GT(ticks, 10);  // the check spanned many turns
    // A check that held the loop would stall it for the whole second or more that hashing
    // 1 GiB takes; the bound leaves room for a machine busy with other work.
    EXPECT_LT(std::max(longestGap, clock.elapsed() - last), 500);
  }
}

// An owner may reset and drop its verifier inside the answer.
TEST_F(FileCheckTest, OwnerMayDropTheVerifierInItsAnswer) {
  const pf::FolderItem file = Write("f.bin", "abc");
  struct Dropper : transfer::FileCheckOwner {
    std::unique_ptr<FileCheck> check;
    std::optional<HashAnswer> answer;
    void MP_Final(HashAnswer a) override {
      answer = a;
      check->MP_Initialize();
      check.reset();
    }
  } owner;
  owner.check = std::make_unique<FileCheck>();
  owner.check->p_DownloadSocket = &owner;
  owner.check->MP_CheckStart(file, "352441c2");
  ASSERT_TRUE(test::RunUntil([&] { return owner.answer.has_value(); }));
  EXPECT_EQ(owner.answer, HashAnswer::Match);
}

}  // namespace
