#include "transfer/CurlOutputFile.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <memory>

#include <QDir>
#include <QTemporaryDir>
#include <string>

#include "support/FileBytes.h"
#include "support/FileSizeLimit.h"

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
  for (const char* name : {"link", "dangling", "folder", "fifo", "taken"}) {
    SCOPED_TRACE(name);
    CurlOutputFile f;
    EXPECT_FALSE(f.Open(Item(name), Way::Create));
    EXPECT_FALSE(f.Open(Item(name), Way::Create, "marked"));
  }
  EXPECT_EQ(test::ReadAll(victim), "victim");
  EXPECT_EQ(::getxattr(victim.c_str(), "user.quorvin.partial", nullptr, 0), -1);
  EXPECT_EQ(Entries(), (QStringList{"dangling", "fifo", "folder", "link", "taken"}));
}

// A new file has its partial mark from the moment it has its name: a kill right after the
// creation leaves a file a restart knows as the item's own.
TEST_F(CurlOutput, ANewFileHasItsMarkBeforeItsName) {
  CurlOutputFile f;
  ASSERT_TRUE(f.Open(Item("n"), Way::Create, "http://h/n"));
  char mark[32] = {};
  ASSERT_EQ(::getxattr(Path("n").c_str(), "user.quorvin.partial", mark, sizeof mark), 10);
  EXPECT_EQ(std::string(mark), "http://h/n");
  EXPECT_TRUE(Put(f, "abc"));
  EXPECT_TRUE(f.AtName());
  EXPECT_EQ(test::ReadAll(Path("n")), "abc");
  EXPECT_EQ(Entries(), QStringList{"n"});  // no working name left beside it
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

// The old file stays until Commit and is then overwritten in place: its mode and its links
// stay, and no working file is ever seen in the folder.
TEST_F(CurlOutput, ReplaceOverwritesTheOldFileInPlaceFromCommitOn) {
  ASSERT_TRUE(test::WriteAll(Path("f"), "old bytes"));
  ASSERT_EQ(::chmod(Path("f").c_str(), 0600), 0);
  ASSERT_EQ(::link(Path("f").c_str(), Path("second").c_str()), 0);
  {
    CurlOutputFile f;
    ASSERT_TRUE(f.Open(Item("f"), Way::Replace));
    ASSERT_TRUE(Put(f, "new"));
    EXPECT_TRUE(f.Waiting());
    EXPECT_FALSE(f.AtName());
    EXPECT_TRUE(f.Remove());
  }
  EXPECT_EQ(Entries(), (QStringList{"f", "second"}));
  EXPECT_EQ(test::ReadAll(Path("f")), "old bytes");

  auto g = std::make_unique<CurlOutputFile>();
  CurlOutputFile& f = *g;
  ASSERT_TRUE(f.Open(Item("f"), Way::Replace));
  ASSERT_TRUE(Put(f, "new"));
  EXPECT_EQ(Entries(), (QStringList{"f", "second"}));
  ASSERT_TRUE(f.Commit());
  ASSERT_TRUE(Put(f, "er"));
  ASSERT_TRUE(f.Pump());
  EXPECT_TRUE(f.AtName());
  EXPECT_EQ(f.Length(), 5);
  EXPECT_EQ(test::ReadAll(Path("f")), "newer");
  EXPECT_EQ(test::ReadAll(Path("second")), "newer");
  ASSERT_TRUE(f.Truncate(2));
  ASSERT_TRUE(Put(f, "w!"));
  ASSERT_TRUE(f.Pump());
  EXPECT_EQ(test::ReadAll(Path("f")), "new!");
  struct stat st {};
  ASSERT_EQ(::stat(Path("f").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0600u);
  EXPECT_EQ(st.st_nlink, 2u);
  EXPECT_EQ(Entries(), (QStringList{"f", "second"}));
  // What curl writes after the last pump reaches the file when the output is dropped.
  ASSERT_TRUE(Put(f, "?"));
  g.reset();
  EXPECT_EQ(test::ReadAll(Path("second")), "new!?");
}

// A read-only file of the user's is not theirs to overwrite: Commit fails and the file stays.
// Root may write any file, so the check runs as nobody in a child.
TEST_F(CurlOutput, ReplaceLeavesAFileTheUserMayNotWrite) {
  ASSERT_EQ(::chmod(dir_.path().toStdString().c_str(), 0777), 0);
  ASSERT_TRUE(test::WriteAll(Path("f"), "read-only"));
  ASSERT_EQ(::chmod(Path("f").c_str(), 0444), 0);
  const bool root = ::geteuid() == 0;
  if (root) {
    ASSERT_EQ(::chown(Path("f").c_str(), 65534, 65534), 0);
  }
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (root && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(10);
    CurlOutputFile f;
    if (!f.Open(Item("f"), Way::Replace)) ::_exit(11);
    if (!Put(f, "new")) ::_exit(12);
    if (f.Commit()) ::_exit(13);
    if (f.LastError() != EACCES) ::_exit(14);
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(test::ReadAll(Path("f")), "read-only");
  EXPECT_EQ(Entries(), QStringList{"f"});
}

// curl's writes failing at the size limit are told as such; a file with room left tells none.
TEST_F(CurlOutput, AWriteFailureIsToldByTheFileItsDescriptorHolds) {
  CurlOutputFile f;
  ASSERT_TRUE(f.Open(Item("f"), Way::Create));
  ASSERT_TRUE(Put(f, "12345"));
  EXPECT_EQ(f.WriteFailure(), 0);
  {
    const test::FileSizeLimit limit(5);
    EXPECT_FALSE(Put(f, "6"));
    EXPECT_EQ(f.WriteFailure(), EFBIG);
  }
  EXPECT_EQ(f.WriteFailure(), 0);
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

// A full file system (a small tmpfs in a mount namespace of a child) is told as ENOSPC.
TEST_F(CurlOutput, AFullDiskIsToldAsSuch) {
  const std::string folder = Path("small");
  ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const uid_t uid = ::geteuid();
    const gid_t gid = ::getegid();
    if (::unshare(uid == 0 ? CLONE_NEWNS : CLONE_NEWUSER | CLONE_NEWNS) != 0) ::_exit(77);
    if (uid != 0) {
      const auto put = [](const char* file, const std::string& text) {
        const int fd = ::open(file, O_WRONLY);
        const bool ok =
            fd >= 0 && ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
        if (fd >= 0) ::close(fd);
        return ok;
      };
      put("/proc/self/setgroups", "deny");
      if (!put("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") ||
          !put("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1"))
        ::_exit(77);
    }
    if (::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=64k") != 0)
      ::_exit(77);
    CurlOutputFile f;
    if (!f.Open(pf::FolderItem(folder + "/f"), Way::Create)) ::_exit(10);
    const std::string block(4096, 'x');
    for (int i = 0; i < 64 && Put(f, block); ++i) {
    }
    if (Put(f, block)) ::_exit(11);  // never full
    ::_exit(f.WriteFailure() == ENOSPC ? 0 : 12);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "no mount namespace for a small file system";
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
