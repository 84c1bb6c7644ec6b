#include "platform/io/FileCopy.h"

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <vector>

#include "platform/io/UniqueFd.h"

namespace pf::io {

namespace {

std::string FolderOf(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == 0 || slash == std::string::npos ? std::string("/") : path.substr(0, slash);
}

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
  if (lstat(to.c_str(), &st) == 0) return EEXIST;
  return rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

int CopyIntoPlace(const std::string& from, const std::string& to, bool wholeTree) {
  struct stat st {};
  if (lstat(from.c_str(), &st) != 0) return errno;
  if (lstat(to.c_str(), &st) == 0) return EEXIST;
  std::string folder = FolderOf(to);
  std::string temp = folder + (folder == "/" ? "" : "/") + ".quorvin-XXXXXX";
  std::error_code ec;
  if (S_ISDIR(st.st_mode) || S_ISLNK(st.st_mode)) {
    if (!wholeTree && S_ISDIR(st.st_mode)) return EISDIR;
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
  if (error == 0) error = out.Close();
  if (error == 0) error = RenameNoReplace(temp, to);
  if (error != 0) unlink(temp.c_str());
  return error;
}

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

mode_t CurrentUmask() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("Umask:", 0) == 0)
      return static_cast<mode_t>(std::stoul(line.substr(6), nullptr, 8));
  }
  return 022;
}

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

}  // namespace pf::io
