#include "transfer/CurlOutputFile.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <random>

namespace transfer {

namespace {

constexpr int kWriteFlags = O_WRONLY | O_APPEND | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC;

// Short whatever the target's name: it has to fit where the target's name fits.
std::string WorkingName() {
  static constexpr char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
  std::random_device random;
  std::string name = ".quorvin-";
  for (int i = 0; i < 10; ++i) name += kDigits[random() % 36];
  return name + ".part";
}

}  // namespace

CurlOutputFile::~CurlOutputFile() {
  if (Waiting()) Remove();
  Close();
}

void CurlOutputFile::Close() {
  for (int* fd : {&fd_, &old_, &folder_}) {
    if (*fd >= 0) ::close(*fd);
    *fd = -1;
  }
}

bool CurlOutputFile::Entry(const std::string& name, Identity& id) const {
  struct stat st {};
  if (fstatat(folder_, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode))
    return false;
  id = {static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
  return true;
}

bool CurlOutputFile::Open(const pf::FolderItem& target, Way way) {
  if (Waiting()) Remove();
  Close();
  work_.clear();
  name_ = target.Name();
  if (target.IsNil() || name_.empty() || name_ == "." || name_ == "..") return false;
  folder_ =
      ::open(target.Parent().NativePath().c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (folder_ < 0) return false;
  switch (way) {
    case Way::Create:
      fd_ = openat(folder_, name_.c_str(), kWriteFlags | O_CREAT | O_EXCL, 0644);
      break;
    case Way::Append:
      // O_NONBLOCK: a fifo put at the name does not hold the open; it is refused below.
      fd_ = openat(folder_, name_.c_str(), kWriteFlags | O_NONBLOCK);
      if (fd_ >= 0) fcntl(fd_, F_SETFL, fcntl(fd_, F_GETFL) & ~O_NONBLOCK);
      break;
    case Way::Replace: {
      // Held open until the end, so that its number is not given to another file meanwhile.
      old_ = openat(folder_, name_.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
      struct stat st {};
      if (old_ >= 0 && (fstat(old_, &st) != 0 || !S_ISREG(st.st_mode))) break;
      if (old_ >= 0) oldId_ = {static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
      for (int tries = 0; tries < 20 && fd_ < 0; ++tries) {
        const std::string work = WorkingName();
        fd_ = openat(folder_, work.c_str(), kWriteFlags | O_CREAT | O_EXCL, 0644);
        if (fd_ >= 0) work_ = work;
        if (fd_ < 0 && errno != EEXIST) break;
      }
      break;
    }
  }
  struct stat st {};
  if (fd_ < 0 || fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
    if (Waiting()) Remove();
    Close();
    return false;
  }
  written_ = {static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
  return true;
}

int64_t CurlOutputFile::Length() const {
  struct stat st {};
  if (fd_ < 0 || fstat(fd_, &st) != 0) return -1;
  return static_cast<int64_t>(st.st_size);
}

bool CurlOutputFile::Commit() {
  if (!Waiting()) return AtName();
  Identity there;
  struct stat st {};
  const bool empty = fstatat(folder_, name_.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0;
  // Nothing there now: the name is taken only while it stays free.
  if (empty ? renameat2(folder_, work_.c_str(), folder_, name_.c_str(), RENAME_NOREPLACE) != 0
            : old_ < 0 || !Entry(name_, there) || !there.Same(oldId_) ||
                  renameat(folder_, work_.c_str(), folder_, name_.c_str()) != 0)
    return false;
  work_.clear();
  if (old_ >= 0) ::close(old_);
  old_ = -1;
  return true;
}

bool CurlOutputFile::AtName() const {
  Identity there;
  return fd_ >= 0 && !Waiting() && Entry(name_, there) && there.Same(written_);
}

bool CurlOutputFile::Truncate(int64_t length) {
  return fd_ >= 0 && ftruncate(fd_, static_cast<off_t>(length)) == 0;
}

bool CurlOutputFile::Remove() {
  if (folder_ < 0) return true;
  const std::string name = Waiting() ? work_ : name_;
  Identity there;
  if (!Entry(name, there) || !there.Same(written_)) {
    work_.clear();
    return true;  // gone, or not the file written
  }
  if (unlinkat(folder_, name.c_str(), 0) != 0 && errno != ENOENT) return false;
  work_.clear();
  return true;
}

}  // namespace transfer
