#include "transfer/FileDecoding.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <QDir>
#include <QTemporaryDir>
#include <string>

#include "platform/io/FileIdentity.h"
#include "support/Deflated.h"
#include "support/FileBytes.h"
#include "support/RandomData.h"

namespace {

using transfer::FileDecoding;
using State = FileDecoding::State;
using Coding = transfer::BodyDecoder::Coding;

class FileDecodingTest : public ::testing::Test {
 protected:
  std::string Path(const std::string& name) const { return dir_.path().toStdString() + "/" + name; }
  QStringList Entries() const {
    return QDir(dir_.path())
        .entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);
  }
  // A coded file "x.txt" of `plain`, with a mark, mode 0640.
  void Coded(const std::string& plain) {
    ASSERT_TRUE(test::WriteAll(Path("x.txt"), test::Deflated(plain)));
    ASSERT_EQ(::chmod(Path("x.txt").c_str(), 0640), 0);
    ASSERT_EQ(::setxattr(Path("x.txt").c_str(), "user.quorvin.partial", "u", 1, 0), 0);
  }
  static State Run(FileDecoding& d) {
    State s;
    while ((s = d.Step()) == State::Running) {
    }
    return s;
  }
  QTemporaryDir dir_;
};

// Text of some MiB, decoded in several steps.
std::string Text() {
  std::string text;
  for (int i = 0; text.size() < 20u * 1024 * 1024; ++i) text += "line " + std::to_string(i) + "\n";
  return text;
}

// A file this run made takes the decoded file at once, with its mode and mark; an old file that
// was overwritten is copied into and stays the same file, with its other names.
TEST_F(FileDecodingTest, TheNameGetsTheDecodedBytes) {
  const std::string plain = Text();
  for (const bool inPlace : {false, true}) {
    SCOPED_TRACE(inPlace ? "in place" : "swapped");
    Coded(plain);
    ASSERT_EQ(::link(Path("x.txt").c_str(), Path("other name").c_str()), 0);
    const pf::FileIdentity coded = pf::FileIdentity::At(pf::FolderItem(Path("x.txt")));
    FileDecoding d(pf::FolderItem(Path("x.txt")), Coding::Gzip, inPlace);
    int steps = 0;
    State s;
    while ((s = d.Step()) == State::Running) ++steps;
    ASSERT_EQ(s, State::Done);
    EXPECT_GT(steps, 2);
    EXPECT_EQ(d.DecodedLength(), static_cast<int64_t>(plain.size()));
    EXPECT_TRUE(test::ReadAll(Path("x.txt")) == plain);
    const pf::FileIdentity now = pf::FileIdentity::At(pf::FolderItem(Path("x.txt")));
    EXPECT_TRUE(d.Result().Same(now));
    EXPECT_EQ(now.Same(coded), inPlace);
    EXPECT_EQ(test::ReadAll(Path("other name")) == plain, inPlace);
    struct stat st {};
    ASSERT_EQ(::stat(Path("x.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    char mark[8] = {};
    EXPECT_EQ(::getxattr(Path("x.txt").c_str(), "user.quorvin.partial", mark, sizeof mark), 1);
    EXPECT_EQ(Entries(), (QStringList{"other name", "x.txt"}));
    ASSERT_EQ(::unlink(Path("other name").c_str()), 0);
  }
}

// A hard link to a file elsewhere put at the name while the bytes are decoded gets nothing,
// and stays; the decoding fails and leaves nothing of its own.
TEST_F(FileDecodingTest, ALinkPutAtTheNameMeanwhileGetsNothing) {
  const std::string plain = Text();
  QTemporaryDir elsewhere;
  const std::string victim = elsewhere.path().toStdString() + "/victim";
  const std::string mine = test::RandomBytes(0, 5000, 3);
  for (const bool inPlace : {false, true}) {
    SCOPED_TRACE(inPlace ? "in place" : "swapped");
    Coded(plain);
    ASSERT_TRUE(test::WriteAll(victim, mine));
    FileDecoding d(pf::FolderItem(Path("x.txt")), Coding::Gzip, inPlace);
    ASSERT_EQ(d.Step(), State::Running);
    ASSERT_EQ(::unlink(Path("x.txt").c_str()), 0);
    ASSERT_EQ(::link(victim.c_str(), Path("x.txt").c_str()), 0);
    EXPECT_EQ(Run(d), State::Failed);
    EXPECT_TRUE(test::ReadAll(victim) == mine);
    EXPECT_TRUE(pf::FileIdentity::At(pf::FolderItem(Path("x.txt")))
                    .Same(pf::FileIdentity::At(pf::FolderItem(victim))));
    EXPECT_EQ(Entries(), QStringList{"x.txt"});
    ASSERT_EQ(::unlink(Path("x.txt").c_str()), 0);
    ASSERT_EQ(::unlink(victim.c_str()), 0);
  }
}

TEST_F(FileDecodingTest, ABrokenStreamLeavesTheCodedFile) {
  const std::string coded = test::Deflated(Text()).substr(0, 100000);
  ASSERT_TRUE(test::WriteAll(Path("x.txt"), coded));
  FileDecoding d(pf::FolderItem(Path("x.txt")), Coding::Gzip, false);
  EXPECT_EQ(Run(d), State::Broken);
  EXPECT_TRUE(test::ReadAll(Path("x.txt")) == coded);
  EXPECT_EQ(Entries(), QStringList{"x.txt"});
}

}  // namespace
