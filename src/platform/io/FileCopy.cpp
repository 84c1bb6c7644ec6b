/*
 * Copies file data between descriptors and gives new files and folders their final name as the
 * last step. CopyIntoPlace, CreateMarked and CreateMarkedFolder share one pattern: build under a
 * temporary name (or none) in the target's own folder, then take the real name in a way that
 * refuses an existing entry. Staying in that folder keeps the last step within one file system,
 * which rename and link need. Errors come back as errno values, and descriptors are handed out
 * only on success.
 */
#include "platform/io/FileCopy.h"

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <random>
#include <system_error>
#include <vector>

#include "platform/io/UniqueFd.h"

namespace pf::io {

namespace {

// Expects an absolute path: "/a/b" gives "/a". For "/a" the slash is at 0, where substr would give
// an empty string, so "/" is answered instead.
std::string FolderOf(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == 0 || slash == std::string::npos ? std::string("/") : path.substr(0, slash);
}

// CopyRange advances both offsets, so each round goes on where the last one ended, 16 MiB at most.
// The loop stops at a round that copies nothing, not at st_size, so a source that grows meanwhile
// is read to its end.
int CopyFileData(const std::string& from, int tempFd) {
  UniqueFd in(open(from.c_str(), O_RDONLY | O_CLOEXEC));
  if (in.Get() < 0) return errno;
  struct stat st {};
  if (fstat(in.Get(), &st) != 0) return errno;
  off_t inOff = 0, outOff = 0;
  for (;;) {
    int64_t copied = 0;
    if (int error = CopyRange(in.Get(), inOff, tempFd, outOff, 1 << 24, copied)) return error;
    if (copied == 0) break;
  }
  // mkstemp made the file 0600, so others cannot read it until the data is complete. The mask
  // keeps permission, setuid, setgid and sticky bits and drops the file type. The times must
  // follow the last write, which would renew them.
  if (fchmod(tempFd, st.st_mode & 07777) != 0) return errno;
  struct timespec times[2] = {st.st_atim, st.st_mtim};
  futimens(tempFd, times);
  // The source may be deleted right after: the copy must be on disk first.
  if (fsync(tempFd) != 0) return errno;
  return 0;
}

}  // namespace

int RenameNoReplace(const std::string& from, const std::string& to) {
  if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  int error = errno;
  if (error != EINVAL && error != ENOSYS) return error;
  // File systems without RENAME_NOREPLACE: a narrow race is the best they allow.
  struct stat st {};
  // lstat rather than stat, so that a dangling link at the target also counts as existing.
  if (lstat(to.c_str(), &st) == 0) return EEXIST;
  return rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

int CopyIntoPlace(const std::string& from, const std::string& to, bool wholeTree) {
  struct stat st {};
  if (lstat(from.c_str(), &st) != 0) return errno;
  // Refuses early, before any data is copied. A target that appears during the copy is caught by
  // RenameNoReplace.
  if (lstat(to.c_str(), &st) == 0) return EEXIST;
  std::string folder = FolderOf(to);
  std::string temp = folder + (folder == "/" ? "" : "/") + ".quorvin-XXXXXX";
  std::error_code ec;
  if (S_ISDIR(st.st_mode) || S_ISLNK(st.st_mode)) {
    if (!wholeTree && S_ISDIR(st.st_mode)) return EISDIR;
    // A folder or link is built as "item" inside a fresh private folder and then renamed out of
    // it. Removing that folder afterwards clears an empty shell on success and a partial copy on
    // failure.
    if (mkdtemp(temp.data()) == nullptr) return errno;
    std::string inside = temp + "/item";
    if (S_ISLNK(st.st_mode)) {
      std::filesystem::copy_symlink(from, inside, ec);
    } else {
      std::filesystem::copy(
          from, inside,
          std::filesystem::copy_options::recursive | std::filesystem::copy_options::copy_symlinks,
          ec);
    }
    int error = ec ? ec.value() : RenameNoReplace(inside, to);
    std::filesystem::remove_all(temp, ec);
    return error;
  }
  UniqueFd out(mkstemp(temp.data()));
  if (out.Get() < 0) return errno;
  int error = CopyFileData(from, out.Get());
  // Closing comes before the rename, so an error it reports is still met while the file has only
  // its temporary name.
  if (error == 0) error = out.Close();
  if (error == 0) error = RenameNoReplace(temp, to);
  if (error != 0) unlink(temp.c_str());
  return error;
}

// Offsets and `copied` move only by what a completed step transferred, so they also hold after an
// error. Once the kernel copy is refused, the rest of the call uses the buffer from the same
// offsets: 600 KiB then goes as 256, 256 and 88 KiB if no read falls short.
int CopyRange(int fromFd, off_t& fromOffset, int toFd, off_t& toOffset, int64_t count,
              int64_t& copied) {
  copied = 0;
  bool kernel = true;
  std::vector<char> buffer;
  while (copied < count) {
    size_t want = static_cast<size_t>(count - copied);
    if (kernel) {
      ssize_t n = copy_file_range(fromFd, &fromOffset, toFd, &toOffset, want, 0);
      if (n > 0) {
        copied += n;
        continue;
      }
      if (n == 0) return 0;
      if (errno == EINTR) continue;
      // These errors mean that this pair of files or this kernel cannot do it, not that the data
      // is bad. Any other error ends the copy.
      if (errno != EXDEV && errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP &&
          errno != EPERM) {
        return errno;
      }
      kernel = false;
    }
    if (buffer.empty()) buffer.resize(256 * 1024);
    ssize_t n = pread(fromFd, buffer.data(), std::min(want, buffer.size()), fromOffset);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (n == 0) return 0;
    if (int error = WriteAllAt(toFd, buffer.data(), static_cast<size_t>(n), toOffset)) {
      return error;
    }
    fromOffset += n;
    toOffset += n;
    copied += n;
  }
  return 0;
}

int OpenRegularFile(const std::string& path, int flags, int& fd) {
  fd = -1;
  // O_NOCTTY keeps a terminal at this path from becoming the controlling one before the type check
  // refuses it.
  const int opened = open(path.c_str(), flags | O_NONBLOCK | O_NOCTTY);
  if (opened < 0) return errno;
  struct stat st {};
  int error = 0;
  if (fstat(opened, &st) != 0) {
    error = errno;
  } else if (S_ISDIR(st.st_mode)) {
    error = EISDIR;
  } else if (!S_ISREG(st.st_mode)) {
    error = EINVAL;
  } else {
    // Only O_NONBLOCK is taken out of the flags read back, so others the caller asked for, such as
    // O_APPEND, stay.
    const int mode = fcntl(opened, F_GETFL);
    if (mode < 0 || fcntl(opened, F_SETFL, mode & ~O_NONBLOCK) != 0) error = errno;
  }
  if (error != 0) {
    close(opened);
    return error;
  }
  fd = opened;
  return 0;
}

// umask(2) tells the mask only by setting a new one, which would affect files other threads make
// meanwhile. A line "Umask: 0022" is cut after the colon and read as octal, giving 022, which is
// also the answer when no such line is found.
mode_t CurrentUmask() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("Umask:", 0) == 0)
      return static_cast<mode_t>(std::stoul(line.substr(6), nullptr, 8));
  }
  return 022;
}

// One pwrite may take fewer bytes than asked, so pointer, size and offset advance together until
// nothing is left.
int WriteAllAt(int fd, const char* data, size_t size, off_t offset) {
  while (size > 0) {
    ssize_t n = pwrite(fd, data, size, offset);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    data += n;
    size -= static_cast<size_t>(n);
    offset += n;
  }
  return 0;
}

int WriteAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    ssize_t n = write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    data += n;
    size -= static_cast<size_t>(n);
  }
  return 0;
}

int CreateMarked(int folder, const std::string& name, int flags, mode_t mode,
                 const std::string& attribute, std::string_view value, int& fd) {
  fd = -1;
  // The name must be a single component, or openat and linkat could reach outside `folder`.
  if (name.empty() || name.find('/') != std::string::npos || name == "." || name == "..")
    return EINVAL;
  const int access = flags & O_ACCMODE;
  const int rest = (flags & ~O_ACCMODE) | O_CLOEXEC | O_NOCTTY;
  UniqueFd made(openat(folder, ".", O_TMPFILE | access | rest, mode));
  std::string hidden;  // where the file system has no unnamed files
  if (made.Get() < 0) {
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) return errno;
    static constexpr char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    std::random_device random;
    // Only a name already taken leads to another try; any other error ends the search at once.
    for (int tries = 0; tries < 20 && made.Get() < 0; ++tries) {
      hidden = ".quorvin-";
      for (int i = 0; i < 10; ++i) hidden += kDigits[random() % 36];
      hidden += ".new";
      made.Reset(
          openat(folder, hidden.c_str(), access | rest | O_CREAT | O_EXCL | O_NOFOLLOW, mode));
      if (made.Get() < 0 && errno != EEXIST) return errno;
    }
    if (made.Get() < 0) return EEXIST;
  }
  const bool marked = fsetxattr(made.Get(), attribute.c_str(), value.data(), value.size(), 0) == 0;
  // errno still belongs to fsetxattr here, so no call may come between. ENOTSUP counts as success
  // without the mark.
  int error = marked || errno == ENOTSUP ? 0 : errno;
  if (error == 0 && !marked && !hidden.empty()) {
    // No attributes kept here (vfat, exfat): nothing to make before the name, and such file
    // systems may have neither hard links nor a rename that refuses to replace.
    unlinkat(folder, hidden.c_str(), 0);
    made.Reset(openat(folder, name.c_str(), access | rest | O_CREAT | O_EXCL | O_NOFOLLOW, mode));
    if (!made.Ok()) return errno;
    fd = made.Release();
    return 0;
  }
  if (error == 0 && hidden.empty()) {
    // linkat never follows a link at the new name: anything there gives EEXIST.
    const std::string self = "/proc/self/fd/" + std::to_string(made.Get());
    // The /proc entry is a link to the open file, hence AT_SYMLINK_FOLLOW. ENOENT, as when /proc
    // is not mounted, leads to linking the descriptor itself.
    if (linkat(AT_FDCWD, self.c_str(), folder, name.c_str(), AT_SYMLINK_FOLLOW) != 0 &&
        (errno != ENOENT || linkat(made.Get(), "", folder, name.c_str(), AT_EMPTY_PATH) != 0))
      error = errno;
  } else if (error == 0) {
    // After a rename the hidden name is gone, so it is cleared to skip the unlink below. After
    // linkat the file has both names, and that unlink takes the hidden one away.
    if (renameat2(folder, hidden.c_str(), folder, name.c_str(), RENAME_NOREPLACE) == 0)
      hidden.clear();
    else if (errno != EINVAL || linkat(folder, hidden.c_str(), folder, name.c_str(), 0) != 0)
      error = errno;
  }
  if (!hidden.empty()) unlinkat(folder, hidden.c_str(), 0);
  if (error != 0) return error;
  fd = made.Release();
  return 0;
}

namespace {

constexpr std::string_view kHiddenFolder = ".quorvin-";

// What a kill leaves of a folder's making: its hidden folder, empty, with the mark (or, killed
// before the mark, with mkdtemp's mode and none). Only an empty one goes.
void RemoveLeftHiddenFolders(const std::string& parent, const std::string& attribute) {
  std::error_code ec;
  std::filesystem::directory_iterator it(parent, ec), end;
  for (; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    // The prefix has 9 characters and mkdtemp adds 6, so only names of 15 match; the hidden files
    // of CreateMarked have 23.
    if (name.size() != kHiddenFolder.size() + 6 || name.rfind(kHiddenFolder, 0) != 0) continue;
    const std::string path = parent + name;
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) continue;
    const bool marked = lgetxattr(path.c_str(), attribute.c_str(), nullptr, 0) >= 0;
    const bool bare = !marked && errno == ENODATA && (st.st_mode & 07777) == 0700;
    if (marked || bare) rmdir(path.c_str());  // fails unless empty
  }
}

}  // namespace

// The parent keeps its trailing slash, so names can be appended directly. "/a/" has no last part
// and gives EINVAL.
int CreateMarkedFolder(const std::string& path, const std::string& attribute,
                       std::string_view value) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos || slash + 1 >= path.size()) return EINVAL;
  RemoveLeftHiddenFolders(path.substr(0, slash + 1), attribute);
  int error = 0;
  // Another run's sweep may take the hidden folder before its rename: made again then.
  for (int tries = 0; tries < 3; ++tries) {
    std::string hidden = path.substr(0, slash + 1) + std::string(kHiddenFolder) + "XXXXXX";
    if (mkdtemp(hidden.data()) == nullptr) return errno;
    error = 0;
    if (setxattr(hidden.c_str(), attribute.c_str(), value.data(), value.size(), 0) != 0) {
      error = errno;
      if (error == ENOTSUP) {
        // No attributes kept here: the folder is made at its name, as any folder.
        rmdir(hidden.c_str());
        return mkdir(path.c_str(), 0777) == 0 ? 0 : errno;
      }
    }
    // mkdtemp made it 0700: the mode a folder gets from mkdir.
    if (error == 0 && chmod(hidden.c_str(), 0777 & ~CurrentUmask()) != 0) error = errno;
    if (error == 0) error = RenameNoReplace(hidden, path);
    if (error == 0) return 0;
    rmdir(hidden.c_str());
    // ENOENT means the hidden folder vanished, so a new one is made, in three tries at most.
    if (error != ENOENT) return error;
  }
  return error;
}

// A length of zero or less is a success that does nothing, where fallocate would give EINVAL.
// Linux accepts PUNCH_HOLE only together with KEEP_SIZE.
int PunchHole(int fd, off_t offset, off_t length) {
  if (length <= 0) return 0;
  if (fallocate(fd, FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, offset, length) == 0) return 0;
  return errno;
}

}  // namespace pf::io
