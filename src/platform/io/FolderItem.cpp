/*
 * Names a file system entry by an absolute path and asks the system about it afresh on nearly
 * every call. The constructor normalizes the path as text; invalid input leaves it empty, and the
 * other methods check for that before they touch the disk. Operations that change something report
 * through Fail and Succeed, which set lastError_ even in const methods, while plain queries such
 * as Exists leave it alone. Moves and copies go through the helpers in pf::io, which do not
 * replace an existing target. Only the folder listing is cached, between Count and Item.
 */
#include "platform/io/FolderItem.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <system_error>

#include "platform/io/FileCopy.h"

namespace pf {

namespace {

// The buffer doubles while the path does not fit; any other failure, such as a deleted working
// folder, falls back to "/".
std::string CurrentFolder() {
  std::string buf(4096, '\0');
  while (getcwd(buf.data(), buf.size()) == nullptr) {
    if (errno != ERANGE) return "/";
    buf.resize(buf.size() * 2);
  }
  buf.resize(std::strlen(buf.c_str()));
  return buf;
}

// The path must not be empty, as front() reads its first character. The work is purely textual:
// ".." drops the part before it without looking at links, and at the root it is ignored.
// "/a/./b//../c/" becomes "/a/c".
std::string Normalize(std::string_view path) {
  std::string full =
      path.front() == '/' ? std::string(path) : CurrentFolder() + "/" + std::string(path);
  // The parts are views into `full`, which must stay unchanged until `out` is built.
  std::vector<std::string_view> parts;
  std::string_view rest(full);
  while (!rest.empty()) {
    size_t slash = rest.find('/');
    std::string_view part = rest.substr(0, slash);
    rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
      continue;
    }
    parts.push_back(part);
  }
  std::string out;
  for (std::string_view part : parts) {
    out += '/';
    out += part;
  }
  return out.empty() ? "/" : out;
}

// The length 2 is given because the second character searched for is NUL, where a plain literal
// would end.
bool ValidName(std::string_view name) {
  return !name.empty() && name != "." && name != ".." &&
         name.find_first_of(std::string_view("/\0", 2)) == std::string_view::npos;
}

// The size check demands something after the "user." prefix. A NUL would cut the name short once
// it is passed as a C string.
bool ValidAttributeName(std::string_view name) {
  return name.size() > 5 && name.substr(0, 5) == "user." &&
         name.find('\0') == std::string_view::npos;
}

struct DirCloser {
  void operator()(DIR* d) const { closedir(d); }
};

}  // namespace

// A folder's sorted entry names as they were when read.
struct FolderItem::Listing {
  std::vector<std::string> names;
};

// A path with a NUL inside is refused, since system calls would stop there and reach a different
// entry.
FolderItem::FolderItem(std::string_view path) {
  if (!path.empty() && path.find('\0') == std::string_view::npos) path_ = Normalize(path);
}

FolderItem GetFolderItem(std::string_view path) {
  return FolderItem(path);
}

// Returns false so that a caller can record the error and leave in one statement.
bool FolderItem::Fail(int error) const {
  lastError_ = error;
  return false;
}

bool FolderItem::Succeed() const {
  lastError_ = 0;
  return true;
}

std::string FolderItem::LastErrorText() const {
  return lastError_ == 0 ? std::string() : std::string(std::strerror(lastError_));
}

std::string FolderItem::Name() const {
  if (path_.empty() || path_ == "/") return path_;
  return path_.substr(path_.rfind('/') + 1);
}

// The trailing slash depends on the disk at the time of the call: a folder, or a link to one, has
// it; a missing entry does not.
std::string FolderItem::AbsolutePath() const {
  if (path_ == "/" || !Directory()) return path_;
  return path_ + "/";
}

FolderItem FolderItem::Parent() const {
  if (path_.empty() || path_ == "/") return FolderItem();
  size_t slash = path_.rfind('/');
  return FolderItem(slash == 0 ? std::string_view("/") : std::string_view(path_).substr(0, slash));
}

// No Normalize is needed: path_ is normalized already, and ValidName lets in no slash, "." or
// "..".
FolderItem FolderItem::Child(std::string_view name) const {
  if (path_.empty() || !ValidName(name)) return FolderItem();
  FolderItem child;
  child.path_ = path_ == "/" ? "/" + std::string(name) : path_ + "/" + std::string(name);
  return child;
}

// A folder that cannot be opened gives an empty listing with lastError_ set; a successful read
// leaves lastError_ as it was. Sorting is needed for a steady order, as readdir promises none.
std::shared_ptr<const FolderItem::Listing> FolderItem::List() const {
  auto listing = std::make_shared<Listing>();
  if (path_.empty()) return listing;
  std::unique_ptr<DIR, DirCloser> dir(opendir(path_.c_str()));
  if (!dir) {
    lastError_ = errno;
    return listing;
  }
  while (dirent* entry = readdir(dir.get())) {
    std::string_view name(entry->d_name);
    if (name != "." && name != "..") listing->names.emplace_back(name);
  }
  std::sort(listing->names.begin(), listing->names.end());
  return listing;
}

int FolderItem::Count() const {
  // Counting re-reads the folder; Item(i) then indexes that snapshot, so a loop over
  // 1..Count() sees one consistent listing even while it deletes entries.
  listing_ = List();
  return static_cast<int>(listing_->names.size());
}

FolderItem FolderItem::Item(int index) const {
  // The snapshot stays until the next Count(): re-reading when the folder changed would
  // shift the indices under a loop that deletes what it walks.
  if (!listing_) listing_ = List();
  // Indices start at 1. An entry deleted since the snapshot still gets an item here; an index out
  // of range gives an empty one.
  if (index < 1 || index > static_cast<int>(listing_->names.size())) return FolderItem();
  return Child(listing_->names[index - 1]);
}

std::vector<FolderItem> FolderItem::Items() const {
  std::vector<FolderItem> items;
  const auto listing = List();  // held for the loop: a temporary's member would dangle
  for (const std::string& name : listing->names) items.push_back(Child(name));
  return items;
}

// Looks at the entry itself, so a dangling link exists, although Directory and Length, which
// follow links, answer false and 0 for it.
bool FolderItem::Exists() const {
  struct stat st {};
  return !path_.empty() && lstat(path_.c_str(), &st) == 0;
}

bool FolderItem::IsLink() const {
  struct stat st {};
  return !path_.empty() && lstat(path_.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

bool FolderItem::Directory() const {
  struct stat st {};
  return !path_.empty() && stat(path_.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Zero also stands for a missing entry or a folder, so it does not prove that an empty file is
// there.
int64_t FolderItem::Length() const {
  struct stat st {};
  if (path_.empty() || stat(path_.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return 0;
  return static_cast<int64_t>(st.st_size);
}

// For a missing entry the question becomes whether it could be created, which takes write and
// search permission on an existing parent.
bool FolderItem::IsWriteable() const {
  if (path_.empty()) return false;
  if (Exists()) return access(path_.c_str(), W_OK) == 0;
  FolderItem parent = Parent();
  return parent.Directory() && access(parent.path_.c_str(), W_OK | X_OK) == 0;
}

bool FolderItem::IsReadable() const {
  return !path_.empty() && access(path_.c_str(), R_OK) == 0;
}

bool FolderItem::Locked() const {
  return Exists() && access(path_.c_str(), W_OK) != 0;
}

// A folder already there counts as success, so two callers may race to make it. A link gives ELOOP
// even when it leads to a folder.
bool FolderItem::CreateAsFolder() const {
  if (path_.empty()) return Fail(EINVAL);
  if (mkdir(path_.c_str(), 0777) == 0) return Succeed();
  int error = errno;
  struct stat st {};
  if (error == EEXIST && lstat(path_.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return Succeed();
    if (S_ISLNK(st.st_mode)) return Fail(ELOOP);
  }
  return Fail(error);
}

// Climbs to the nearest existing folder, then makes the missing ones on the way back. With only
// "/a" present, "/a/b/c" makes b, then c. Directory() follows links, so a link to a folder is
// accepted as a parent. The error is copied because it was recorded in the local parent item.
bool FolderItem::CreateAsFolderRecursive() const {
  if (path_.empty()) return Fail(EINVAL);
  if (Directory()) return Succeed();
  FolderItem parent = Parent();
  if (!parent.IsNil() && !parent.CreateAsFolderRecursive()) return Fail(parent.lastError_);
  return CreateAsFolder();
}

bool FolderItem::Truncate(int64_t length) const {
  if (path_.empty() || length < 0) return Fail(EINVAL);
  // O_NONBLOCK keeps the open from waiting on a FIFO without a reader, and O_NOFOLLOW refuses a
  // link with ELOOP. The type is checked on the descriptor, so it is the same file that gets cut.
  const int fd = open(path_.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return Fail(errno);
  struct stat st {};
  int error = fstat(fd, &st) != 0 ? errno : S_ISREG(st.st_mode) ? 0 : EINVAL;
  if (error == 0 && ftruncate(fd, static_cast<off_t>(length)) != 0) error = errno;
  if (close(fd) != 0 && error == 0) error = errno;
  return error == 0 ? Succeed() : Fail(error);
}

// The type comes from lstat, so a link to a folder is unlinked and its target kept. rmdir refuses
// a folder that still has entries.
bool FolderItem::Delete() const {
  if (path_.empty()) return Fail(EINVAL);
  struct stat st {};
  if (lstat(path_.c_str(), &st) != 0) return Fail(errno);
  int rc = S_ISDIR(st.st_mode) ? rmdir(path_.c_str()) : unlink(path_.c_str());
  return rc == 0 ? Succeed() : Fail(errno);
}

// remove_all counts what it removed, and a missing path gives 0 without an error, so deleting
// nothing is a success.
bool FolderItem::DeleteRecursive() const {
  if (path_.empty() || path_ == "/") return Fail(EINVAL);
  std::error_code ec;
  if (std::filesystem::remove_all(path_, ec) == static_cast<std::uintmax_t>(-1) || ec) {
    return Fail(ec.value());
  }
  return Succeed();
}

// An existing folder as destination means inside it: "/a/f" moved to "/b" becomes "/b/f". On
// success this item names the new place.
bool FolderItem::MoveFileTo(const FolderItem& destination) {
  if (path_.empty() || destination.path_.empty()) return Fail(EINVAL);
  FolderItem target = destination.Directory() ? destination.Child(Name()) : destination;
  if (target.IsNil()) return Fail(EINVAL);
  // Without this, the rename would find the entry itself at the target and fail with EEXIST.
  if (target.path_ == path_) return Succeed();
  int error = io::RenameNoReplace(path_, target.path_);
  // rename cannot cross file systems, so the tree is copied and the source removed only after the
  // copy has its final name. An error in that removal is not reported.
  if (error == EXDEV) {
    error = io::CopyIntoPlace(path_, target.path_, /*wholeTree=*/true);
    if (error == 0) {
      std::error_code ec;
      std::filesystem::remove_all(path_, ec);
    }
  }
  if (error != 0) return Fail(error);
  path_ = target.path_;
  listing_.reset();
  return Succeed();
}

// Directory() follows links, so a link to a folder is refused with EISDIR, while a link to a file
// is copied as a link. This item keeps its own path.
bool FolderItem::CopyFileTo(const FolderItem& destination) const {
  if (path_.empty() || destination.path_.empty()) return Fail(EINVAL);
  if (Directory()) return Fail(EISDIR);
  FolderItem target = destination.Directory() ? destination.Child(Name()) : destination;
  if (target.IsNil()) return Fail(EINVAL);
  int error = io::CopyIntoPlace(path_, target.path_, /*wholeTree=*/false);
  return error == 0 ? Succeed() : Fail(error);
}

// Child accepts only a plain name, so a rename cannot move the entry to another folder. The root
// has no parent and ends in EINVAL.
bool FolderItem::Rename(std::string_view newName) {
  FolderItem target = Parent().Child(newName);
  if (path_.empty() || target.IsNil()) return Fail(EINVAL);
  if (target.path_ == path_) return Succeed();
  int error = io::RenameNoReplace(path_, target.path_);
  if (error != 0) return Fail(error);
  path_ = target.path_;
  listing_.reset();
  return Succeed();
}

std::optional<Date> FolderItem::CreationDate() const {
  if (path_.empty()) return std::nullopt;
  struct statx sx {};
  if (statx(AT_FDCWD, path_.c_str(), 0, STATX_BTIME | STATX_MTIME, &sx) != 0) {
    lastError_ = errno;
    return std::nullopt;
  }
  lastError_ = 0;
  // stx_mask tells which fields the file system really filled in; without a birth time the
  // modification time stands in.
  int64_t seconds = (sx.stx_mask & STATX_BTIME) ? sx.stx_btime.tv_sec : sx.stx_mtime.tv_sec;
  return Date::FromUnixSeconds(seconds);
}

// Stores nothing, as Linux has no call to set a birth time; the result tells only whether the
// entry exists.
bool FolderItem::SetCreationDate(const Date&) const {
  return Exists() ? Succeed() : Fail(ENOENT);
}

// Follows a link to its target, unlike SetModificationDate, and drops the fraction of a second.
std::optional<Date> FolderItem::ModificationDate() const {
  struct stat st {};
  if (path_.empty() || stat(path_.c_str(), &st) != 0) {
    lastError_ = path_.empty() ? EINVAL : errno;
    return std::nullopt;
  }
  lastError_ = 0;
  return Date::FromUnixSeconds(st.st_mtim.tv_sec);
}

bool FolderItem::SetModificationDate(const Date& date) const {
  if (path_.empty()) return Fail(EINVAL);
  struct timespec times[2];
  times[0].tv_sec = 0;
  // UTIME_OMIT leaves the access time as it is.
  times[0].tv_nsec = UTIME_OMIT;
  times[1].tv_sec = static_cast<time_t>(date.UnixSeconds());
  times[1].tv_nsec = 0;
  // A link gets the date itself; its target is never touched.
  return utimensat(AT_FDCWD, path_.c_str(), times, AT_SYMLINK_NOFOLLOW) == 0 ? Succeed()
                                                                             : Fail(errno);
}

// Describes the entry itself, not a link's target. The change time moves with content, mode and
// other metadata, and utimensat cannot set it back. It is kept in nanoseconds: 1 s and 5 ns give
// 1000000005.
std::optional<FolderItem::Stamp> FolderItem::ChangeStamp() const {
  struct stat st {};
  if (path_.empty() || lstat(path_.c_str(), &st) != 0) {
    lastError_ = path_.empty() ? EINVAL : errno;
    return std::nullopt;
  }
  lastError_ = 0;
  return Stamp{static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino),
               static_cast<int64_t>(st.st_size),
               static_cast<int64_t>(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec};
}

namespace {

struct AttributelessFolder {
  std::mutex mutex;
  std::string path;
};

AttributelessFolder& Attributeless() {
  static AttributelessFolder folder;
  return folder;
}

// The character after the prefix must be a slash: with "/a/b" set, "/a/b/c" is refused but "/a/bc"
// is not.
bool AttributesRefused(const std::string& path) {
  AttributelessFolder& f = Attributeless();
  std::lock_guard lock(f.mutex);
  if (f.path.empty()) return false;
  return path == f.path ||
         (path.size() > f.path.size() && path.compare(0, f.path.size(), f.path) == 0 &&
          path[f.path.size()] == '/');
}

}  // namespace

// One setting for the whole process, guarded by the mutex; a new folder replaces the last and an
// empty string lifts the refusal. FolderItem normalizes the path, so it can be compared with path_
// as text.
void FolderItem::RefuseAttributesUnder(std::string folder) {
  AttributelessFolder& f = Attributeless();
  std::lock_guard lock(f.mutex);
  f.path = folder.empty() ? std::string() : FolderItem(folder).NativePath();
}

std::optional<std::string> FolderItem::ExtendedAttribute(std::string_view name) const {
  if (path_.empty() || !ValidAttributeName(name)) {
    lastError_ = EINVAL;
    return std::nullopt;
  }
  if (AttributesRefused(path_)) {
    lastError_ = ENOTSUP;
    return std::nullopt;
  }
  std::string key(name);
  for (;;) {
    // The first call only asks for the size. A value that shrinks before the second, say from 10
    // bytes to 8, is cut to what arrived.
    ssize_t size = getxattr(path_.c_str(), key.c_str(), nullptr, 0);
    if (size < 0) break;
    std::string value(static_cast<size_t>(size), '\0');
    ssize_t got = getxattr(path_.c_str(), key.c_str(), value.data(), value.size());
    if (got >= 0) {
      value.resize(static_cast<size_t>(got));
      lastError_ = 0;
      return value;
    }
    if (errno != ERANGE) break;  // grew between the two calls: ask again
  }
  lastError_ = errno;
  return std::nullopt;
}

bool FolderItem::SetExtendedAttribute(std::string_view name, std::string_view value) const {
  if (path_.empty() || !ValidAttributeName(name)) return Fail(EINVAL);
  if (AttributesRefused(path_)) return Fail(ENOTSUP);
  std::string key(name);
  // On a link this fails (Linux keeps no user attributes on links); never on its target.
  return lsetxattr(path_.c_str(), key.c_str(), value.data(), value.size(), 0) == 0 ? Succeed()
                                                                                   : Fail(errno);
}

// Removing an attribute that is not there is a failure, with ENODATA.
bool FolderItem::RemoveExtendedAttribute(std::string_view name) const {
  if (path_.empty() || !ValidAttributeName(name)) return Fail(EINVAL);
  if (AttributesRefused(path_)) return Fail(ENOTSUP);
  std::string key(name);
  return lremovexattr(path_.c_str(), key.c_str()) == 0 ? Succeed() : Fail(errno);
}

bool FolderItem::SetOwnerOnly() const {
  if (path_.empty()) return Fail(EINVAL);
  // chmod follows links and would change the target, so a link is refused first. A folder gets
  // 0700 because entering it needs the execute bit.
  if (IsLink()) return Fail(ELOOP);
  mode_t mode = Directory() ? 0700 : 0600;
  return chmod(path_.c_str(), mode) == 0 ? Succeed() : Fail(errno);
}

}  // namespace pf
