#include "transfer/CurlOutputFile.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QDir>
#include <QTemporaryDir>
#include <string>

#include "support/FileBytes.h"

namespace {

using transfer::CurlOutputFile;
using Way = CurlOutputFile::Way;

class CurlOutput : public ::testing::Test {
 protected:
  std::string Path(const std::string& name) const { return dir_.path().toStdString() + "/" + name; }
  pf::FolderItem Item(const std::string& name) const { return pf::FolderItem(Path(name)); }
  QStringList Entries() const {
    return QDir(dir_.path())
        .entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);
  }
  static bool Put(const CurlOutputFile& f, const std::string& bytes) {
    return ::write(f.Descriptor(), bytes.data(), bytes.size()) ==
           static_cast<ssize_t>(bytes.size());
  }
  QTemporaryDir dir_;
  QTemporaryDir outside_;
};

TEST_F(CurlOutput, NoWayOpensThroughALinkOrOverAnotherEntry) {
  const std::string victim = outside_.path().toStdString() + "/victim";
  ASSERT_TRUE(test::WriteAll(victim, "victim"));
  ASSERT_EQ(::symlink(victim.c_str(), Path("link").c_str()), 0);
  ASSERT_EQ(::symlink("/nonexistent/x", Path("dangling").c_str()), 0);
  ASSERT_TRUE(QDir().mkpath(QString::fromStdString(Path("folder"))));
  ASSERT_EQ(::mkfifo(Path("fifo").c_str(), 0644), 0);
  ASSERT_TRUE(test::WriteAll(Path("taken"), "x"));
  for (const char* name : {"link", "dangling", "folder", "fifo"}) {
    for (const Way way : {Way::Create, Way::Append, Way::Replace}) {
      SCOPED_TRACE(::testing::Message() << name << " way " << static_cast<int>(way));
      CurlOutputFile f;
      EXPECT_FALSE(f.Open(Item(name), way));
    }
  }
  CurlOutputFile f;
  EXPECT_FALSE(f.Open(Item("taken"), Way::Create));
  EXPECT_EQ(test::ReadAll(victim), "victim");
  EXPECT_EQ(Entries(), (QStringList{"dangling", "fifo", "folder", "link", "taken"}));
}

TEST_F(CurlOutput, AppendGoesOnFromTheEndAndACutIsWhereTheNextByteGoes) {
  ASSERT_TRUE(test::WriteAll(Path("f"), "12345"));
  CurlOutputFile f;
  ASSERT_TRUE(f.Open(Item("f"), Way::Append));
  EXPECT_EQ(f.Length(), 5);
  ASSERT_TRUE(Put(f, "678"));
  ASSERT_TRUE(f.Truncate(6));
  ASSERT_TRUE(Put(f, "x"));
  EXPECT_EQ(test::ReadAll(Path("f")), "123456x");
  EXPECT_TRUE(f.AtName());
}

// The old file stays until Commit; a working file that never took the name goes.
TEST_F(CurlOutput, ReplaceKeepsTheOldFileUntilCommit) {
  ASSERT_TRUE(test::WriteAll(Path("f"), "old"));
  {
    CurlOutputFile f;
    ASSERT_TRUE(f.Open(Item("f"), Way::Replace));
    ASSERT_TRUE(Put(f, "new"));
    EXPECT_TRUE(f.Waiting());
    EXPECT_FALSE(f.AtName());
    EXPECT_EQ(test::ReadAll(Path("f")), "old");
    EXPECT_EQ(Entries().size(), 2);
  }
  EXPECT_EQ(Entries(), QStringList{"f"});
  EXPECT_EQ(test::ReadAll(Path("f")), "old");

  CurlOutputFile f;
  ASSERT_TRUE(f.Open(Item("f"), Way::Replace));
  ASSERT_TRUE(Put(f, "new"));
  ASSERT_TRUE(f.Commit());
  ASSERT_TRUE(Put(f, "er"));
  EXPECT_TRUE(f.AtName());
  EXPECT_EQ(test::ReadAll(Path("f")), "newer");
  EXPECT_EQ(Entries(), QStringList{"f"});
}

// What took the name since the start is neither replaced nor written through.
TEST_F(CurlOutput, ALinkOrAnotherFileAtTheNameIsNotReplaced) {
  const std::string victim = outside_.path().toStdString() + "/victim";
  for (const bool link : {true, false}) {
    SCOPED_TRACE(link ? "link" : "another file");
    ASSERT_TRUE(test::WriteAll(victim, "victim"));
    ASSERT_TRUE(test::WriteAll(Path("f"), "old"));
    CurlOutputFile f;
    ASSERT_TRUE(f.Open(Item("f"), Way::Replace));
    ASSERT_TRUE(Put(f, "new"));
    ASSERT_EQ(::unlink(Path("f").c_str()), 0);
    if (link) {
      ASSERT_EQ(::symlink(victim.c_str(), Path("f").c_str()), 0);
    } else {
      ASSERT_TRUE(test::WriteAll(Path("f"), "theirs"));
    }
    EXPECT_FALSE(f.Commit());
    EXPECT_FALSE(f.AtName());
    EXPECT_TRUE(f.Remove());
    EXPECT_EQ(Entries(), QStringList{"f"});
    EXPECT_EQ(test::ReadAll(victim), "victim");
    if (!link) {
      EXPECT_EQ(test::ReadAll(Path("f")), "theirs");
    }
    ASSERT_EQ(::unlink(Path("f").c_str()), 0);
  }
}

TEST_F(CurlOutput, RemoveTakesOnlyTheFileWritten) {
  CurlOutputFile f;
  ASSERT_TRUE(f.Open(Item("f"), Way::Create));
  ASSERT_EQ(::rename(Path("f").c_str(), Path("moved").c_str()), 0);
  ASSERT_TRUE(test::WriteAll(Path("f"), "theirs"));
  EXPECT_FALSE(f.AtName());
  EXPECT_TRUE(f.Remove());
  EXPECT_EQ(test::ReadAll(Path("f")), "theirs");
  CurlOutputFile g;
  ASSERT_TRUE(g.Open(Item("n"), Way::Create));
  EXPECT_TRUE(g.Remove());
  EXPECT_EQ(Entries(), (QStringList{"f", "moved"}));
}

}  // namespace
