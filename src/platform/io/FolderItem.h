#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Date.h"

namespace pf {

// A file or folder named by an absolute path; the file need not exist. Paths are bytes
// (UTF-8 as a rule) and are never converted. A default-made item, or one made from a name
// that is not a single path component, is "nil": IsNil() is true and every operation fails
// with EINVAL.
//
// Operations that can fail return false and keep errno in LastErrorCode().
//
// Nothing is written through a symbolic link: the operations that change an item (folder
// creation, truncation, dates, attributes, modes) refuse a link with ELOOP or act on the link
// itself, and the streams open files for writing with O_NOFOLLOW. Reading follows links.
class FolderItem {
 public:
  FolderItem() = default;
  // An absolute path, or one relative to the current folder; "." and ".." steps and
  // repeated or trailing "/" are folded away.
  explicit FolderItem(std::string_view path);

  bool IsNil() const { return path_.empty(); }
  explicit operator bool() const { return !IsNil(); }

  // The last path component ("/" for the root).
  std::string Name() const;
  // The path; an existing folder's path ends with "/", so that the system's code can append
  // a child's name to it.
  std::string AbsolutePath() const;
  // The path without a trailing "/" (except for the root).
  const std::string& NativePath() const { return path_; }

  // Nil for the root.
  FolderItem Parent() const;
  // The entry `name` inside this folder. Nil when `name` is empty, ".", ".." or holds a
  // "/" or a NUL: a name never walks out of its folder.
  FolderItem Child(std::string_view name) const;

  // Entries of a folder, sorted by name (byte order), counted from 1; Item(i) is nil outside
  // 1..Count(). "." and ".." are not entries. A file has no entries.
  int Count() const;
  FolderItem Item(int index) const;
  std::vector<FolderItem> Items() const;

  // True for a symbolic link too, even one whose target is missing.
  bool Exists() const;
  // A folder, or a link to one.
  bool Directory() const;
  // A symbolic link, dangling or not. A layout never enters a folder level that is one.
  bool IsLink() const;
  // Bytes of a file; 0 for a folder or a missing item.
  int64_t Length() const;
  // An existing item can be written by us; a missing one can be created in its folder.
  bool IsWriteable() const;
  bool IsReadable() const;
  // Exists and cannot be changed by us (mode bits, read-only mount or the immutable flag).
  bool Locked() const;

  // Makes this folder; its parent must exist. True when it exists as a folder afterwards;
  // false (ELOOP) when the entry is a symbolic link, even to a folder.
  bool CreateAsFolder() const;
  // Makes this folder and every missing folder above it.
  bool CreateAsFolderRecursive() const;

  // Cuts a file to `length` bytes; a link is refused (ELOOP), never followed.
  bool Truncate(int64_t length) const;

  // Deletes a file, a link or an empty folder.
  bool Delete() const;
  // Deletes a file or a folder with all it holds; links are removed, never followed.
  bool DeleteRecursive() const;

  // Moves this item into `destination` when that is an existing folder, else to the path
  // `destination`. Never replaces an existing item (EEXIST). Across file systems the data
  // is copied to a temporary name beside the target, renamed into place, and only then is
  // the source deleted. On success this item names the new place.
  bool MoveFileTo(const FolderItem& destination);
  // Copies a file into `destination` (a folder) or to the path `destination`; never
  // replaces an existing item.
  bool CopyFileTo(const FolderItem& destination) const;
  // Renames within the same folder (the Name setter); on success this item names the new
  // entry. `newName` follows the rules of Child.
  bool Rename(std::string_view newName);

  // The birth time where the file system records it, else the modification time.
  std::optional<Date> CreationDate() const;
  // Linux cannot set a birth time: this does nothing and answers whether the item exists.
  bool SetCreationDate(const Date& date) const;
  std::optional<Date> ModificationDate() const;
  bool SetModificationDate(const Date& date) const;

  // Which file an entry is and how far it was last changed: a write, a truncation or a
  // replacement of the entry gives another stamp. Nullopt for a missing item (a link is
  // stamped itself, never its target).
  struct Stamp {
    uint64_t device = 0;
    uint64_t inode = 0;
    int64_t length = 0;
    int64_t changedNs = 0;
    friend bool operator==(const Stamp&, const Stamp&) = default;
  };
  std::optional<Stamp> ChangeStamp() const;

  // Extended attributes of the "user." name space (other names give EINVAL). A missing
  // attribute reads as nullopt with ENODATA; a file system without them gives ENOTSUP.
  std::optional<std::string> ExtendedAttribute(std::string_view name) const;
  bool SetExtendedAttribute(std::string_view name, std::string_view value) const;
  bool RemoveExtendedAttribute(std::string_view name) const;
  // Tests stand in for a file system that keeps no user attributes (vfat, ramfs): while set,
  // the three calls above fail with ENOTSUP for every item under `folder`. "" ends it.
  static void RefuseAttributesUnder(std::string folder);

  // The file's comment, kept where desktop file managers look for it (user.xdg.comment).
  std::string Comment() const { return ExtendedAttribute(kCommentAttribute).value_or(""); }
  bool SetComment(std::string_view text) const {
    return SetExtendedAttribute(kCommentAttribute, text);
  }
  static constexpr std::string_view kCommentAttribute = "user.xdg.comment";

  // Mode 0600 for a file, 0700 for a folder: for files holding secrets.
  bool SetOwnerOnly() const;

  int LastErrorCode() const { return lastError_; }
  std::string LastErrorText() const;

  friend bool operator==(const FolderItem& a, const FolderItem& b) { return a.path_ == b.path_; }

 private:
  struct Listing;
  bool Fail(int error) const;
  bool Succeed() const;
  std::shared_ptr<const Listing> List() const;

  std::string path_;
  mutable int lastError_ = 0;
  mutable std::shared_ptr<const Listing> listing_;
};

// The item at `path`, nil for an empty path.
FolderItem GetFolderItem(std::string_view path);

}  // namespace pf
