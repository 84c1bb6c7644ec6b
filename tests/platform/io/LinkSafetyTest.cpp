/*
 * Places symbolic links, existing files and a FIFO in the way of the I/O layer's writing calls and
 * checks what those calls leave behind. The writers sit in a table of functions, and one loop runs
 * each of them against a link to a file and a link to nothing. Since a refusal alone proves
 * little, the loop then inspects the target's bytes, mode and attributes. The later tests cover
 * dates, folder creation, exclusive creation and files that are not regular.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "platform/core/Date.h"
#include "platform/io/BinaryStream.h"
#include "platform/io/FolderItem.h"
#include "platform/io/TempFolder.h"
#include "platform/io/TextOutputStream.h"

// Every way the layer writes refuses to write through a symbolic link, whether the link points
// at a file outside or at nothing (where following it would create a file outside).

namespace {

using pf::FolderItem;

// Wraps a writing call so that calls with different signatures fit one loop. A new way to write is
// covered only once it has an entry in the table below.
struct Writer {
  const char* name;
  std::function<bool(const FolderItem&)> write;  // true when it wrote
};

const Writer kWriters[] = {
    {"BinaryStream::Open writable",
     [](const FolderItem& f) {
       auto s = pf::BinaryStream::Open(f, true);
       // An empty stream stops the chain before it is used. Close() is part of the result because
       // buffered bytes may not reach the file until then.
       return s && s->Write("new") && s->Close();
     }},
    {"BinaryStream::Create",
     [](const FolderItem& f) {
       auto s = pf::BinaryStream::Create(f);
       return s && s->Write("new") && s->Close();
     }},
    {"BinaryStream::CreateNew",
     [](const FolderItem& f) {
       auto s = pf::BinaryStream::CreateNew(f);
       return s && s->Write("new") && s->Close();
     }},
    {"TextOutputStream::Create",
     [](const FolderItem& f) {
       auto s = pf::TextOutputStream::Create(f);
       return s && s->WriteLine("new") && s->Close();
     }},
    {"TextOutputStream::Append",
     [](const FolderItem& f) {
       auto s = pf::TextOutputStream::Append(f);
       return s && s->WriteLine("new") && s->Close();
     }},
    {"Truncate", [](const FolderItem& f) { return f.Truncate(1); }},
    {"SetComment", [](const FolderItem& f) { return f.SetComment("new"); }},
    {"SetOwnerOnly", [](const FolderItem& f) { return f.SetOwnerOnly(); }},
};

TEST(LinkSafety, NoWriterFollowsALink) {
  for (const Writer& w : kWriters) {
    SCOPED_TRACE(w.name);
    // A new folder for each writer, so that damage done by one cannot show up as a failure of the
    // next.
    TempFolder tmp;
    WriteBytes(tmp / "victim", "precious");
    // Sets the mode regardless of the umask, so that an owner-only change made through the link
    // would show as 0600.
    ASSERT_EQ(chmod((tmp / "victim").c_str(), 0644), 0);
    ASSERT_EQ(symlink((tmp / "victim").c_str(), (tmp / "to-victim").c_str()), 0);
    ASSERT_EQ(symlink((tmp / "nowhere").c_str(), (tmp / "dangling").c_str()), 0);

    EXPECT_FALSE(w.write(FolderItem(tmp / "to-victim")));
    EXPECT_EQ(ReadBytes(tmp / "victim"), "precious");
    struct stat st {};
    ASSERT_EQ(stat((tmp / "victim").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0644u);
    // Catches SetComment writing through the link, which would leave the bytes and the mode as
    // they were.
    EXPECT_FALSE(FolderItem(tmp / "victim").ExtendedAttribute("user.xdg.comment"));

    EXPECT_FALSE(w.write(FolderItem(tmp / "dangling")));
    // Opening a dangling link with plain O_CREAT creates the file it names, so the absence of that
    // file is the real check.
    EXPECT_FALSE(FolderItem(tmp / "nowhere").Exists());
  }
}

TEST(LinkSafety, ADateGoesOnTheLinkNotOnItsTarget) {
  TempFolder tmp;
  WriteBytes(tmp / "victim", "precious");
  ASSERT_EQ(symlink((tmp / "victim").c_str(), (tmp / "to-victim").c_str()), 0);
  const auto before = FolderItem(tmp / "victim").ModificationDate();
  // The result is ignored because the test is only about the target. The date is one day after the
  // epoch, far from that of a file just written, so a followed link would be noticed.
  FolderItem(tmp / "to-victim").SetModificationDate(pf::Date::FromUnixSeconds(86400));
  EXPECT_EQ(FolderItem(tmp / "victim").ModificationDate()->UnixSeconds(), before->UnixSeconds());
}

TEST(LinkSafety, LinksAreExistingItemsAndNeverFolderLevels) {
  TempFolder tmp;
  ASSERT_TRUE(FolderItem(tmp / "outside").CreateAsFolder());
  ASSERT_EQ(symlink((tmp / "outside").c_str(), (tmp / "level").c_str()), 0);
  ASSERT_EQ(symlink((tmp / "nowhere").c_str(), (tmp / "dangling").c_str()), 0);
  WriteBytes(tmp / "plain", "x");

  const FolderItem level(tmp / "level"), dangling(tmp / "dangling"), plain(tmp / "plain");
  EXPECT_TRUE(level.IsLink());
  EXPECT_TRUE(dangling.IsLink());
  EXPECT_TRUE(dangling.Exists());  // a same-name check must see it
  EXPECT_FALSE(plain.IsLink());
  EXPECT_FALSE(FolderItem(tmp / "outside").IsLink());

  EXPECT_FALSE(level.CreateAsFolder());
  // The link leads to a real folder, but it is not accepted as "already there" the way the folder
  // itself is at the end of this test.
  EXPECT_EQ(level.LastErrorCode(), ELOOP);
  EXPECT_FALSE(dangling.CreateAsFolder());
  EXPECT_FALSE(FolderItem(tmp / "nowhere").Exists());
  EXPECT_TRUE(FolderItem(tmp / "outside").CreateAsFolder());  // a real folder still is one
}

TEST(LinkSafety, CreateNewNeverTakesAnExistingFile) {
  TempFolder tmp;
  WriteBytes(tmp / "there", "old");
  int error = 0;
  // With no stream to ask after a failure, the errno value comes back through the last argument.
  EXPECT_FALSE(pf::BinaryStream::CreateNew(FolderItem(tmp / "there"), false, &error));
  EXPECT_EQ(error, EEXIST);
  EXPECT_EQ(ReadBytes(tmp / "there"), "old");
  auto s = pf::BinaryStream::CreateNew(FolderItem(tmp / "fresh"));
  ASSERT_TRUE(s && s->Write("new") && s->Close());
  EXPECT_EQ(ReadBytes(tmp / "fresh"), "new");
}

TEST(LinkSafety, OnlyRegularFilesOpenForWriting) {
  TempFolder tmp;
  ASSERT_EQ(mkfifo((tmp / "fifo").c_str(), 0600), 0);
  int error = 0;
  // A blocking write-only open of a FIFO waits for a reader, and there is none here, so the
  // refusal must come without waiting.
  EXPECT_FALSE(pf::BinaryStream::Open(FolderItem(tmp / "fifo"), true, &error));
  EXPECT_EQ(error, EINVAL);
  EXPECT_FALSE(pf::BinaryStream::Create(FolderItem(tmp / "fifo")));
  EXPECT_FALSE(FolderItem(tmp / "fifo").Truncate(0));
}

}  // namespace
