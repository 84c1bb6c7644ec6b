/*
 * Write gathers bytes in a memory buffer, FlushBuffer passes them to a temporary file, and Commit
 * syncs that file and renames it over the target. Open must succeed before anything can be
 * written. The first error is remembered until the next Open, so a caller may ignore the results
 * of single writes and test only Commit. Cancel, which Open and the destructor also run, removes a
 * temporary file that was not committed.
 */
#include "platform/io/SaveFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/core/PausePoint.h"
#include "platform/io/FileCopy.h"

namespace pf {

SaveFile::SaveFile(FolderItem target, bool ownerOnly)
    : target_(std::move(target)), ownerOnly_(ownerOnly) {}

SaveFile::~SaveFile() {
  Cancel();
}

bool SaveFile::Open() {
  Cancel();
  lastError_ = 0;
  FolderItem folder = target_.Parent();
  if (target_.IsNil() || folder.IsNil()) {
    lastError_ = EINVAL;
    return false;
  }
  std::string temp =
      folder.NativePath() + (folder.NativePath() == "/" ? "" : "/") + TempPrefix() + "XXXXXX";
  // The six X are overwritten in place, so temp holds the real name afterwards.
  int fd = mkostemp(temp.data(), O_CLOEXEC);  // made with mode 0600
  if (fd < 0) {
    lastError_ = errno;
    return false;
  }
  mode_t mode = 0600;
  if (!ownerOnly_) {
    struct stat st {};
    mode = stat(target_.NativePath().c_str(), &st) == 0 ? (st.st_mode & 07777)
                                                        : (0666 & ~io::CurrentUmask());
  }
  // fchmod ignores the umask, which is why it was taken off by hand above: with umask 022 a new
  // file gets 0666 & ~022 = 0644.
  if (fchmod(fd, mode) != 0) {
    lastError_ = errno;
    close(fd);
    unlink(temp.c_str());
    return false;
  }
  fd_ = fd;
  tempPath_ = temp;
  return true;
}

// The buffer is emptied even when the write fails, and later calls keep returning false because
// lastError_ stays set.
bool SaveFile::FlushBuffer() {
  if (buffer_.empty()) return lastError_ == 0;
  int error = io::WriteAll(fd_, buffer_.data(), buffer_.size());
  buffer_.clear();
  if (error && lastError_ == 0) lastError_ = error;
  return lastError_ == 0;
}

bool SaveFile::Write(std::string_view bytes) {
  if (fd_ < 0) {
    if (lastError_ == 0) lastError_ = EBADF;
    return false;
  }
  buffer_.append(bytes);
  // Below 65536 buffered bytes nothing reaches the file, so a full disk may only show in a later
  // Write or in Commit.
  return buffer_.size() < 64 * 1024 ? lastError_ == 0 : FlushBuffer();
}

bool SaveFile::WriteLine(std::string_view text) {
  return Write(text) && Write(delimiter_);
}

bool SaveFile::StartWriteback() {
  if (fd_ < 0 || !FlushBuffer()) return false;
  // Only a hint: a file system without it still syncs everything at the Commit.
  sync_file_range(fd_, 0, 0, SYNC_FILE_RANGE_WRITE);
  return true;
}

bool SaveFile::Status(struct stat& st) {
  if (fd_ < 0 || !FlushBuffer()) return false;
  if (fstat(fd_, &st) == 0) return true;
  lastError_ = errno;
  return false;
}

bool SaveFile::Commit() {
  if (fd_ < 0) {
    if (lastError_ == 0) lastError_ = EBADF;
    return false;
  }
  bool ok = FlushBuffer();
  // The sync has to come before the rename, or a power loss could leave the target's name on a
  // file whose data never reached the disk.
  if (ok && fsync(fd_) != 0) {
    lastError_ = errno;
    ok = false;
  }
  if (close(fd_) != 0 && ok) {
    lastError_ = errno;
    ok = false;
  }
  // Linux releases the descriptor even when close reports an error, so it must not be closed
  // again.
  fd_ = -1;
  if (ok) PausePoint("save:" + target_.Name());
  if (ok && rename(tempPath_.c_str(), target_.NativePath().c_str()) != 0) {
    lastError_ = errno;
    ok = false;
  }
  if (!ok) unlink(tempPath_.c_str());
  // With the path forgotten, the Cancel in the destructor has nothing left to unlink.
  tempPath_.clear();
  if (ok) RemoveLeftovers();
  return ok;
}

std::string SaveFile::TempPrefix() const {
  // Cutting the name to 200 bytes keeps the temporary name at 208 at the most, under the usual
  // limit of 255.
  return "." + target_.Name().substr(0, 200) + ".";
}

void SaveFile::RemoveLeftovers() const {
  // Temporary files of this target that a writer killed before its Commit left behind.
  const std::string folder = target_.Parent().NativePath();
  DIR* dir = opendir(folder.c_str());
  if (!dir) return;
  const std::string prefix = TempPrefix();
  while (const dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    // The 6 is the length of the suffix mkostemp fills in: for "a.txt" the prefix ".a.txt." has 7
    // bytes, so only names of 13 bytes match.
    if (name.size() != prefix.size() + 6 || name.compare(0, prefix.size(), prefix) != 0) continue;
    struct stat st {};
    if (fstatat(dirfd(dir), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode))
      unlinkat(dirfd(dir), name.c_str(), 0);
  }
  closedir(dir);
}

void SaveFile::Cancel() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
  if (!tempPath_.empty()) unlink(tempPath_.c_str());
  tempPath_.clear();
  buffer_.clear();
}

}  // namespace pf
