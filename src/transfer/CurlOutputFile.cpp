#include "transfer/CurlOutputFile.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <random>
#include <utility>

#include "platform/io/FileCopy.h"
#include "platform/io/WritableRoom.h"
#include "transfer/PartialMark.h"

namespace transfer {

namespace {

constexpr int kWriteFlags = O_WRONLY | O_APPEND | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC;
// What a pump copies before the working file's copied blocks are freed.
constexpr int64_t kPumpChunk = 1024 * 1024;

// A new file at `name`, with its mark before its name when there is one; -1 (errno) when
// anything has the name.
int NewFile(int folder, const std::string& name, int flags, const std::string& mark) {
  if (mark.empty()) return openat(folder, name.c_str(), flags | O_CREAT | O_EXCL, 0644);
  int fd = -1;
  const int error = pf::io::CreateMarked(folder, name, flags, 0644,
                                         std::string(PartialMark::kAttribute), mark, fd);
  if (error != 0) errno = error;
  return fd;
}

// Short whatever the target's name: it has to fit where the target's name fits.
std::string WorkingName() {
  static constexpr char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
  std::random_device random;
  std::string name = ".quorvin-";
  for (int i = 0; i < 10; ++i) name += kDigits[random() % 36];
  return name + ".part";
}

// A file in `folder` that has no name, readable for the copy into the old file. Where the
// file system has no unnamed files, a new name is dropped as soon as it is made.
int UnnamedFile(int folder) {
  const int fd = openat(folder, ".", O_TMPFILE | O_RDWR | O_APPEND | O_CLOEXEC, 0600);
  if (fd >= 0 || (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)) return fd;
  for (int tries = 0; tries < 20; ++tries) {
    const std::string name = WorkingName();
    const int made = openat(folder, name.c_str(),
                            O_RDWR | O_APPEND | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (made >= 0) {
      unlinkat(folder, name.c_str(), 0);
      return made;
    }
    if (errno != EEXIST) break;
  }
  return -1;
}

// `count` bytes from `from` of `in` to the same place of `out`; the bytes copied, -1 (errno)
// on failure.
ssize_t CopyRange(int in, int out, int64_t from, int64_t count) {
  loff_t inAt = from, outAt = from;
  const ssize_t n = copy_file_range(in, &inAt, out, &outAt, static_cast<size_t>(count), 0);
  if (n >= 0 || (errno != EXDEV && errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP))
    return n;
  char buffer[65536];
  const ssize_t got =
      pread(in, buffer, static_cast<size_t>(std::min<int64_t>(count, sizeof buffer)), from);
  if (got <= 0) return got;
  return pwrite(out, buffer, static_cast<size_t>(got), from);
}

}  // namespace

CurlOutputFile::~CurlOutputFile() {
  Pump();
  Close();
}

void CurlOutputFile::Close() {
  for (int* fd : {&fd_, &old_, &target_, &folder_}) {
    if (*fd >= 0) ::close(*fd);
    *fd = -1;
  }
}

bool CurlOutputFile::Fail(int error) {
  error_ = error;
  return false;
}

bool CurlOutputFile::Entry(const std::string& name, Identity& id) const {
  struct stat st {};
  if (fstatat(folder_, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode))
    return false;
  id = {static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
  return true;
}

bool CurlOutputFile::Open(const pf::FolderItem& target, Way way, const std::string& mark) {
  Pump();
  Close();
  replace_ = way == Way::Replace;
  committed_ = false;
  overwrites_ = false;
  copied_ = 0;
  freed_ = 0;
  error_ = 0;
  name_ = target.Name();
  if (target.IsNil() || name_.empty() || name_ == "." || name_ == "..") return false;
  folder_ =
      ::open(target.Parent().NativePath().c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (folder_ < 0) return false;
  switch (way) {
    case Way::Create:
      fd_ = NewFile(folder_, name_, kWriteFlags, mark);
      break;
    case Way::Append:
      // O_NONBLOCK: a fifo put at the name does not hold the open; it is refused below.
      fd_ = openat(folder_, name_.c_str(), kWriteFlags | O_NONBLOCK);
      if (fd_ >= 0) fcntl(fd_, F_SETFL, fcntl(fd_, F_GETFL) & ~O_NONBLOCK);
      break;
    case Way::Replace: {
      // Held open until Commit, so that its number is not given to another file meanwhile.
      old_ = openat(folder_, name_.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
      struct stat st {};
      if (old_ >= 0 && (fstat(old_, &st) != 0 || !S_ISREG(st.st_mode))) break;
      if (old_ >= 0) oldId_ = {static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
      fd_ = UnnamedFile(folder_);
      break;
    }
  }
  struct stat st {};
  if (fd_ < 0 || fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
    Close();
    return false;
  }
  if (!replace_) written_ = {static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
  return true;
}

int64_t CurlOutputFile::Length() const {
  struct stat st {};
  if (fd_ < 0 || fstat(fd_, &st) != 0) return -1;
  return static_cast<int64_t>(st.st_size);
}

bool CurlOutputFile::Commit(const std::string& mark) {
  if (!Waiting()) return AtName();
  // Never through a link, never a fifo's wait, never emptied before it is known as the old
  // file: a file the user may not write fails here, as a write to it fails the sockets.
  const int fd = old_ >= 0 ? openat(folder_, name_.c_str(),
                                    O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC)
                           : NewFile(folder_, name_, kWriteFlags, mark);
  if (fd < 0) return Fail(errno);
  struct stat st {};
  const Identity id{fstat(fd, &st) == 0 ? static_cast<uint64_t>(st.st_dev) : 0,
                    static_cast<uint64_t>(st.st_ino)};
  if (!S_ISREG(st.st_mode) || (old_ >= 0 && !id.Same(oldId_))) {
    ::close(fd);
    return Fail(EEXIST);
  }
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~(O_NONBLOCK | O_APPEND));
  if (ftruncate(fd, 0) != 0) {
    const int error = errno;
    ::close(fd);
    return Fail(error);
  }
  target_ = fd;
  written_ = id;
  committed_ = true;
  overwrites_ = old_ >= 0;
  copied_ = 0;
  freed_ = 0;
  if (old_ >= 0) ::close(old_);
  old_ = -1;
  return Pump();
}

bool CurlOutputFile::Pump() {
  if (target_ < 0) return true;
  const int64_t length = Length();
  if (length < 0) return Fail(EBADF);
  while (copied_ < length) {
    const ssize_t n = CopyRange(fd_, target_, copied_, std::min(kPumpChunk, length - copied_));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return Fail(errno);
    if (n == 0) break;
    copied_ += n;
    // The bytes the old file now holds no longer take room in the working file (where the
    // file system cannot free them, they take it twice, as before).
    if (pf::io::PunchHole(fd_, static_cast<off_t>(freed_), static_cast<off_t>(copied_ - freed_)) ==
        0)
      freed_ = copied_;
  }
  return true;
}

bool CurlOutputFile::Settle() {
  if (target_ < 0) return true;
  if (!Pump()) return false;
  if (fcntl(target_, F_SETFL, fcntl(target_, F_GETFL) | O_APPEND) != 0) return Fail(errno);
  ::close(fd_);
  fd_ = std::exchange(target_, -1);
  copied_ = 0;
  freed_ = 0;
  return true;
}

bool CurlOutputFile::AtName() const {
  Identity there;
  return fd_ >= 0 && !Waiting() && Entry(name_, there) && there.Same(written_);
}

bool CurlOutputFile::Truncate(int64_t length) {
  if (fd_ < 0 || ftruncate(fd_, static_cast<off_t>(length)) != 0) return false;
  if (target_ < 0) return true;
  copied_ = std::min(copied_, length);
  freed_ = std::min(freed_, length);
  return ftruncate(target_, static_cast<off_t>(length)) == 0;
}

bool CurlOutputFile::Remove() {
  // A file still waiting to be replaced is not this run's.
  if (folder_ < 0 || Waiting()) return true;
  // Nothing more goes into a file that is dropped (another link may keep it).
  if (target_ >= 0) ::close(target_);
  target_ = -1;
  Identity there;
  if (!Entry(name_, there) || !there.Same(written_)) return true;  // gone, or not the file written
  return unlinkat(folder_, name_.c_str(), 0) == 0 || errno == ENOENT;
}

int CurlOutputFile::WriteFailure() const {
  if (fd_ < 0) return 0;
  if (pf::WritableRoomOf(fd_) == 0) return ENOSPC;
  rlimit limit{};
  if (getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
      Length() >= static_cast<int64_t>(limit.rlim_cur))
    return EFBIG;
  return 0;
}

}  // namespace transfer
