/*
 * Exercises FolderItem on real files and folders, mostly inside a TempFolder that starts empty for
 * each test. A failed call returns false, a nil item or an empty value, and the item it was made
 * on keeps the errno value for LastErrorCode(). That is why a test that checks a code holds the
 * item in a variable instead of using a temporary. Effects on disk are confirmed separately, with
 * ReadBytes, stat or a second FolderItem.
 */
#include "platform/io/FolderItem.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/io/TempFolder.h"

namespace {

using pf::FolderItem;
using pf::GetFolderItem;

TEST(FolderItem, PathsNamesAndParents) {
  TempFolder tmp;
  // No folder "sub" exists, yet "sub/.." has to cancel out, along with the doubled slash and the
  // "." level.
  FolderItem folder = GetFolderItem(tmp.path() + "//./sub/../");
  EXPECT_EQ(folder.NativePath(), tmp.path());
  // An existing folder's path ends with "/" so that names can be appended to it.
  EXPECT_EQ(folder.AbsolutePath(), tmp.path() + "/");
  EXPECT_EQ(GetFolderItem(folder.AbsolutePath() + "a.txt").NativePath(), tmp / "a.txt");

  FolderItem file = folder.Child("a.txt");
  EXPECT_EQ(file.Name(), "a.txt");
  EXPECT_EQ(file.AbsolutePath(), tmp / "a.txt");  // not a folder: no trailing "/"
  EXPECT_EQ(file.Parent(), folder);
  EXPECT_EQ(GetFolderItem("/").AbsolutePath(), "/");
  // The root has no parent, so a walk upwards ends with a nil item.
  EXPECT_TRUE(GetFolderItem("/").Parent().IsNil());
  EXPECT_TRUE(GetFolderItem("").IsNil());
}

TEST(FolderItem, ChildRefusesNamesThatLeaveTheFolder) {
  FolderItem folder = GetFolderItem("/tmp");
  for (const char* name : {"", ".", "..", "a/b", "../etc", "/"}) {
    EXPECT_TRUE(folder.Child(name).IsNil()) << name;
  }
  // The explicit length keeps the zero byte in the name; without it the string would end at "a",
  // which is a valid name.
  EXPECT_TRUE(folder.Child(std::string("a\0b", 3)).IsNil());
  // Only the exact names "." and ".." are refused, not a longer name that begins with dots.
  EXPECT_EQ(folder.Child("..a").NativePath(), "/tmp/..a");
  // A nil item can still be asked: its calls fail with EINVAL.
  FolderItem nil;
  EXPECT_FALSE(nil.Exists());
  EXPECT_FALSE(nil.Delete());
  EXPECT_EQ(nil.LastErrorCode(), EINVAL);
}

TEST(FolderItem, ItemsAreSortedByNameAndCountFromOne) {
  TempFolder tmp;
  for (const char* name : {"b", "a10", "A", "a2", ".hidden"}) WriteBytes(tmp / name, "x");
  FolderItem folder(tmp.path());
  ASSERT_EQ(folder.Count(), 5);
  std::vector<std::string> names;
  for (int i = 1; i <= folder.Count(); ++i) names.push_back(folder.Item(i).Name());
  // The order is by byte value: "." is 46, "A" is 65 and "a" is 97. "a10" comes before "a2"
  // because "1" is below "2"; digits are not compared as numbers. Hidden files are part of the
  // listing.
  EXPECT_EQ(names, (std::vector<std::string>{".hidden", "A", "a10", "a2", "b"}));
  EXPECT_TRUE(folder.Item(0).IsNil());
  EXPECT_TRUE(folder.Item(6).IsNil());
  // A plain file counts as having no items.
  EXPECT_EQ(folder.Child("b").Count(), 0);

  // The usual emptying loop: delete from the end of one listing.
  for (int i = folder.Count(); i >= 1; --i) EXPECT_TRUE(folder.Item(i).Delete());
  EXPECT_EQ(folder.Count(), 0);
}

// Deleting changes the folder under the walk; the indices must stay those of the listing
// that Count() took, forwards as well as backwards.
TEST(FolderItem, AListingIsASnapshotWhileItIsWalked) {
  TempFolder tmp;
  for (const char* name : {"1", "2", "3", "4", "5", "6"}) WriteBytes(tmp / name, "x");
  FolderItem folder(tmp.path());
  const int count = folder.Count();
  ASSERT_EQ(count, 6);
  // With a fresh listing for each call, deleting item 1 would make "3" the second item, and by the
  // fourth step just three files would be left, so Item(4) would be nil.
  for (int i = 1; i <= count; ++i) EXPECT_TRUE(folder.Item(i).Delete()) << i;
  EXPECT_EQ(folder.Count(), 0);

  // A new Count() sees what is there now.
  WriteBytes(tmp / "new", "x");
  EXPECT_TRUE(folder.Item(1).IsNil());  // still the empty listing
  ASSERT_EQ(folder.Count(), 1);
  EXPECT_EQ(folder.Item(1).Name(), "new");
}

TEST(FolderItem, CreatesAndDeletesFolders) {
  TempFolder tmp;
  FolderItem deep = GetFolderItem(tmp / "a/b/c");
  // This call makes one level only, and the parent "a/b" is missing.
  EXPECT_FALSE(deep.CreateAsFolder());
  EXPECT_EQ(deep.LastErrorCode(), ENOENT);
  ASSERT_TRUE(deep.CreateAsFolderRecursive());
  EXPECT_TRUE(deep.Directory());
  EXPECT_TRUE(deep.CreateAsFolder());  // already there

  WriteBytes(tmp / "a/b/c/f", "12345");
  EXPECT_EQ(deep.Child("f").Length(), 5);
  // A folder reports length 0 even though it holds a file of 5 bytes.
  EXPECT_EQ(deep.Length(), 0);
  FolderItem a(tmp / "a");
  // Plain Delete refuses a folder that still has contents; DeleteRecursive below is the call that
  // empties it first.
  EXPECT_FALSE(a.Delete());
  EXPECT_EQ(a.LastErrorCode(), ENOTEMPTY);

  // A link inside the tree is removed, its target kept.
  WriteBytes(tmp / "outside", "keep");
  ASSERT_EQ(symlink((tmp / "outside").c_str(), (tmp / "a/b/link").c_str()), 0);
  ASSERT_TRUE(a.DeleteRecursive());
  EXPECT_FALSE(a.Exists());
  EXPECT_EQ(ReadBytes(tmp / "outside"), "keep");

  FolderItem gone(tmp / "missing");
  EXPECT_FALSE(gone.Delete());
  EXPECT_EQ(gone.LastErrorCode(), ENOENT);
}

TEST(FolderItem, MovesIntoFoldersAndToNewPathsWithoutReplacing) {
  TempFolder tmp;
  WriteBytes(tmp / "f.bin", "data");
  FolderItem(tmp / "dest").CreateAsFolder();
  FolderItem file(tmp / "f.bin");

  ASSERT_TRUE(file.MoveFileTo(FolderItem(tmp / "dest")));
  EXPECT_EQ(file.NativePath(), tmp / "dest/f.bin");  // the item follows the file
  EXPECT_EQ(ReadBytes(tmp / "dest/f.bin"), "data");
  EXPECT_FALSE(FolderItem(tmp / "f.bin").Exists());

  // No folder of this name exists, so the target is taken as the new full path. In the move above
  // the target was a folder and the file kept its name inside it.
  ASSERT_TRUE(file.MoveFileTo(FolderItem(tmp / "renamed.bin")));
  EXPECT_EQ(ReadBytes(tmp / "renamed.bin"), "data");

  WriteBytes(tmp / "other", "other");
  EXPECT_FALSE(file.MoveFileTo(FolderItem(tmp / "other")));
  EXPECT_EQ(file.LastErrorCode(), EEXIST);
  EXPECT_EQ(ReadBytes(tmp / "other"), "other");
  // A refused move leaves the item on its old path, so it still names the real file.
  EXPECT_EQ(file.NativePath(), tmp / "renamed.bin");
}

TEST(FolderItem, MovesAcrossFileSystemsKeepingTheData) {
  TempFolder tmp;
  // The process id keeps test runs going on at the same time out of each other's folder.
  std::string shmDir = "/dev/shm/quorvin-io-" + std::to_string(getpid());
  struct stat a {
  }, b{};
  // A rename cannot cross file systems, so the two folders must be on different devices for the
  // move to need a copy. If they share one, or the folder cannot be made, the test is skipped.
  if (mkdir(shmDir.c_str(), 0700) != 0 || stat(shmDir.c_str(), &a) != 0 ||
      stat(tmp.path().c_str(), &b) != 0 || a.st_dev == b.st_dev) {
    rmdir(shmDir.c_str());
    GTEST_SKIP() << "no second file system";
  }
  // The 7 extra bytes leave a short last block: copied in blocks of 4096, the file is 768 full
  // blocks and then 7 bytes.
  std::string big(3 * 1024 * 1024 + 7, 'q');
  WriteBytes(shmDir + "/big", big);
  chmod((shmDir + "/big").c_str(), 0640);
  mkdir((shmDir + "/tree").c_str(), 0700);
  WriteBytes(shmDir + "/tree/inner", "inner");

  FolderItem file(shmDir + "/big");
  ASSERT_TRUE(file.MoveFileTo(FolderItem(tmp.path())));
  EXPECT_EQ(ReadBytes(tmp / "big"), big);
  EXPECT_FALSE(FolderItem(shmDir + "/big").Exists());
  struct stat st {};
  stat((tmp / "big").c_str(), &st);
  // The mask drops the file type bits and keeps the permissions, which must survive the copy.
  EXPECT_EQ(st.st_mode & 07777, 0640u);

  FolderItem tree(shmDir + "/tree");
  ASSERT_TRUE(tree.MoveFileTo(FolderItem(tmp / "tree2")));
  EXPECT_EQ(ReadBytes(tmp / "tree2/inner"), "inner");
  EXPECT_FALSE(FolderItem(shmDir + "/tree").Exists());
  // No temporary copies are left beside the targets.
  EXPECT_EQ(FolderItem(tmp.path()).Count(), 2);
  FolderItem(shmDir).DeleteRecursive();
}

TEST(FolderItem, RenamesAndCopies) {
  TempFolder tmp;
  WriteBytes(tmp / "a", "abc");
  FolderItem item(tmp / "a");
  ASSERT_TRUE(item.Rename("b"));
  EXPECT_EQ(item.Name(), "b");
  // Rename takes a bare name; one with a path separator could move the file to another folder.
  EXPECT_FALSE(item.Rename("../escape"));
  EXPECT_EQ(item.LastErrorCode(), EINVAL);

  FolderItem(tmp / "sub").CreateAsFolder();
  // The target is a folder, so the copy takes the item's current name, "b", and the source stays
  // where it is.
  ASSERT_TRUE(item.CopyFileTo(FolderItem(tmp / "sub")));
  EXPECT_EQ(ReadBytes(tmp / "sub/b"), "abc");
  EXPECT_FALSE(item.CopyFileTo(FolderItem(tmp / "sub")));  // never replaces
  EXPECT_EQ(item.LastErrorCode(), EEXIST);
  EXPECT_EQ(ReadBytes(tmp / "b"), "abc");
}

TEST(FolderItem, ModificationDateCanBeSetCreationDateIsKept) {
  TempFolder tmp;
  WriteBytes(tmp / "f", "x");
  FolderItem file(tmp / "f");
  pf::Date when = pf::Date::FromUnixSeconds(1000000000);
  ASSERT_TRUE(file.SetModificationDate(when));
  ASSERT_TRUE(file.ModificationDate().has_value());
  EXPECT_EQ(file.ModificationDate()->UnixSeconds(), 1000000000);
  auto before = file.CreationDate();
  ASSERT_TRUE(before.has_value());
  // The call reports success, yet the creation date read afterwards is still the earlier one.
  // Callers cannot take true to mean that the date changed.
  EXPECT_TRUE(file.SetCreationDate(when));
  EXPECT_EQ(file.CreationDate()->UnixSeconds(), before->UnixSeconds());
  EXPECT_FALSE(FolderItem(tmp / "missing").ModificationDate().has_value());
}

TEST(FolderItem, ExtendedAttributes) {
  TempFolder tmp;
  WriteBytes(tmp / "f", "x");
  FolderItem file(tmp / "f");
  ASSERT_TRUE(file.SetExtendedAttribute("user.xdg.comment", "http://example.com/\xe6\x97\xa5"))
      << file.LastErrorText();
  EXPECT_EQ(file.ExtendedAttribute("user.xdg.comment"), "http://example.com/\xe6\x97\xa5");
  ASSERT_TRUE(file.SetExtendedAttribute("user.empty", ""));
  EXPECT_EQ(file.ExtendedAttribute("user.empty"), "");
  EXPECT_EQ(file.Comment(), "http://example.com/\xe6\x97\xa5");
  ASSERT_TRUE(file.RemoveExtendedAttribute("user.xdg.comment"));
  // Comment() gives an empty string for a missing attribute, while ExtendedAttribute() gives no
  // value. Only the second can tell a missing attribute from one set to "".
  EXPECT_EQ(file.Comment(), "");
  EXPECT_FALSE(file.ExtendedAttribute("user.xdg.comment").has_value());
  EXPECT_EQ(file.LastErrorCode(), ENODATA);

  // One refused write with its expected errno. The first two cases fail on the name alone: one
  // lies outside the "user." prefix, the other has nothing after it.
  struct Case {
    FolderItem item;
    const char* name;
    int error;
  } cases[] = {
      {file, "trusted.x", EINVAL},
      {file, "user.", EINVAL},
      {FolderItem(tmp / "missing"), "user.x", ENOENT},
      // A file of the test's own on a file system without attributes: the write permission
      // holds for any user, so the answer is the file system's.
      {FolderItem("/proc/self/comm"), "user.x", ENOTSUP},
  };
  // Taken by reference, so that the code is read from the same item that made the failing call.
  for (Case& c : cases) {
    EXPECT_FALSE(c.item.SetExtendedAttribute(c.name, "v")) << c.item.NativePath() << c.name;
    EXPECT_EQ(c.item.LastErrorCode(), c.error) << c.item.NativePath() << c.name;
  }
}

TEST(FolderItem, OwnerOnlyWriteableAndLocked) {
  TempFolder tmp;
  WriteBytes(tmp / "secret", "pw");
  FolderItem(tmp / "dir").CreateAsFolder();
  struct stat st {};
  ASSERT_TRUE(FolderItem(tmp / "secret").SetOwnerOnly());
  stat((tmp / "secret").c_str(), &st);
  EXPECT_EQ(st.st_mode & 07777, 0600u);
  ASSERT_TRUE(FolderItem(tmp / "dir").SetOwnerOnly());
  stat((tmp / "dir").c_str(), &st);
  // A folder also needs the execute bit to be entered, hence 0700 where a file gets 0600.
  EXPECT_EQ(st.st_mode & 07777, 0700u);

  EXPECT_TRUE(FolderItem(tmp / "secret").IsWriteable());
  EXPECT_TRUE(FolderItem(tmp / "new").IsWriteable());  // can be created
  EXPECT_FALSE(FolderItem(tmp / "no/such").IsWriteable());
  EXPECT_FALSE(FolderItem(tmp / "secret").Locked());
  // Locked() is false for a missing path, so false does not show that a file exists.
  EXPECT_FALSE(FolderItem(tmp / "missing").Locked());
  // Root is not held back by the mode 0500 set below, so the checks after it would fail for that
  // user.
  if (geteuid() == 0) GTEST_SKIP() << "root writes through mode bits";
  chmod((tmp / "dir").c_str(), 0500);
  EXPECT_TRUE(FolderItem(tmp / "dir").Locked());
  EXPECT_FALSE(FolderItem(tmp / "dir/new").IsWriteable());
  chmod((tmp / "dir").c_str(), 0700);
}

}  // namespace
