/*
 * Reads and writes a regular file at one logical position_, shared by both directions, through a
 * read buffer and a write buffer. The factories open the descriptor, and the stream owns it until
 * Close. Read flushes pending writes first and Write drops the read buffer, so reads see what was
 * just written. Operations that change the file directly flush and drop buffers in the same way.
 * Since Write may only buffer, a disk error can surface as late as Flush or Close, with its code
 * in lastError_.
 */
#include "platform/io/BinaryStream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/io/FileCopy.h"
#include "platform/io/UniqueFd.h"

namespace pf {

namespace {

std::unique_ptr<BinaryStream> Fail(int* error, int value) {
  if (error) *error = value;
  return nullptr;
}

}  // namespace

std::unique_ptr<BinaryStream> BinaryStream::Open(const FolderItem& file, bool writable,
                                                 int* error) {
  if (file.IsNil()) return Fail(error, EINVAL);
  int fd = -1;
  // A stream that can write never follows a link (ELOOP).
  const int flags = (writable ? O_RDWR | O_NOFOLLOW : O_RDONLY) | O_CLOEXEC;
  const int e = io::OpenRegularFile(file.NativePath(), flags, fd);
  if (e != 0) return Fail(error, e);
  if (error) *error = 0;
  return std::unique_ptr<BinaryStream>(new BinaryStream(fd, writable));
}

// Shared by Create, whose O_TRUNC empties an existing file, and CreateNew, whose O_EXCL fails with
// EEXIST if the name is taken.
std::unique_ptr<BinaryStream> BinaryStream::CreateWith(const FolderItem& file, int flags,
                                                       bool ownerOnly, int* error) {
  if (file.IsNil()) return Fail(error, EINVAL);
  int fd =
      open(file.NativePath().c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC | flags,
           ownerOnly ? 0600 : 0666);
  if (fd < 0) return Fail(error, errno);
  struct stat st {};
  // The path may name an existing FIFO or device, which open accepts; such a target is refused
  // with EINVAL.
  int e = fstat(fd, &st) != 0 ? errno : S_ISREG(st.st_mode) ? 0 : EINVAL;
  // An existing file keeps its mode through O_TRUNC: tighten it before the first byte.
  if (e == 0 && ownerOnly && fchmod(fd, 0600) != 0) e = errno;
  if (e != 0) {
    close(fd);
    return Fail(error, e);
  }
  if (error) *error = 0;
  return std::unique_ptr<BinaryStream>(new BinaryStream(fd, true));
}

std::unique_ptr<BinaryStream> BinaryStream::Create(const FolderItem& file, bool ownerOnly,
                                                   int* error) {
  return CreateWith(file, O_TRUNC, ownerOnly, error);
}

std::unique_ptr<BinaryStream> BinaryStream::CreateNew(const FolderItem& file, bool ownerOnly,
                                                      int* error) {
  return CreateWith(file, O_EXCL, ownerOnly, error);
}

std::unique_ptr<BinaryStream> BinaryStream::CreateMarked(const FolderItem& file,
                                                         const std::string& attribute,
                                                         std::string_view value, int* error) {
  if (file.IsNil() || file.Name().empty()) return Fail(error, EINVAL);
  const io::UniqueFd folder(
      open(file.Parent().NativePath().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!folder.Ok()) return Fail(error, errno);
  int fd = -1;
  if (const int e = io::CreateMarked(folder.Get(), file.Name(), O_RDWR, 0666, attribute, value, fd))
    return Fail(error, e);
  if (error) *error = 0;
  return std::unique_ptr<BinaryStream>(new BinaryStream(fd, true));
}

BinaryStream::~BinaryStream() {
  Close();
}

// Loads the buffer from `position` without moving the descriptor's own offset. At the end of the
// file it returns true with an empty buffer, which lets Read tell the end from an error.
bool BinaryStream::FillAt(int64_t position) {
  readBuffer_.resize(kBufferSize);
  ssize_t n;
  do {
    n = pread(fd_, readBuffer_.data(), readBuffer_.size(), position);
  } while (n < 0 && errno == EINTR);
  if (n < 0) {
    lastError_ = errno;
    readBuffer_.clear();
    return false;
  }
  readBuffer_.resize(static_cast<size_t>(n));
  readStart_ = position;
  return true;
}

std::string BinaryStream::Read(int64_t count) {
  std::string out;
  if (fd_ < 0 || count <= 0 || !Flush()) return out;
  while (count > 0) {
    int64_t offset = position_ - readStart_;
    // With readStart_ 0, 100 bytes buffered and position_ 30, the offset is 30 and up to 70 bytes
    // can be taken before a refill.
    if (offset < 0 || offset >= static_cast<int64_t>(readBuffer_.size())) {
      if (!FillAt(position_) || readBuffer_.empty()) break;
      offset = 0;
    }
    int64_t take = std::min<int64_t>(count, static_cast<int64_t>(readBuffer_.size()) - offset);
    out.append(readBuffer_, static_cast<size_t>(offset), static_cast<size_t>(take));
    position_ += take;
    count -= take;
  }
  return out;
}

std::string BinaryStream::ReadAll() {
  int64_t rest = Length() - position_;
  return rest > 0 ? Read(rest) : std::string();
}

bool BinaryStream::Write(std::string_view bytes) {
  if (fd_ < 0 || !writable_) {
    lastError_ = EBADF;
    return false;
  }
  if (bytes.empty()) return true;
  readBuffer_.clear();
  // The write buffer holds one contiguous run: 10 bytes starting at 100 can only be continued at
  // 110. After a seek elsewhere the old run is written out first.
  if (!writeBuffer_.empty() &&
      position_ != writeStart_ + static_cast<int64_t>(writeBuffer_.size())) {
    if (!Flush()) return false;
  }
  if (writeBuffer_.empty()) writeStart_ = position_;
  if (writeBuffer_.size() + bytes.size() > kBufferSize) {
    if (!Flush()) return false;
    if (bytes.size() >= kBufferSize) {
      // A large block goes straight to the file, without a copy through the buffer.
      if (int error = io::WriteAllAt(fd_, bytes.data(), bytes.size(), position_)) {
        lastError_ = error;
        return false;
      }
      position_ += static_cast<int64_t>(bytes.size());
      return true;
    }
    writeStart_ = position_;
  }
  writeBuffer_.append(bytes);
  position_ += static_cast<int64_t>(bytes.size());
  return true;
}

int64_t BinaryStream::Length() const {
  if (fd_ < 0) return 0;
  struct stat st {};
  int64_t size = fstat(fd_, &st) == 0 ? static_cast<int64_t>(st.st_size) : 0;
  // Counts pending bytes that extend the file: 100 bytes on disk with 20 buffered at offset 90
  // give 110.
  return std::max(size, writeStart_ + static_cast<int64_t>(writeBuffer_.size()));
}

int64_t BinaryStream::CopyFrom(BinaryStream& source, int64_t count) {
  if (fd_ < 0 || source.fd_ < 0 || !writable_) {
    lastError_ = EBADF;
    return -1;
  }
  // The copy works on the descriptors, so bytes still buffered in either stream must reach their
  // files first.
  if (!Flush() || !source.Flush()) return -1;
  readBuffer_.clear();
  off_t from = source.position_, to = position_;
  int64_t copied = 0;
  if (int error = io::CopyRange(source.fd_, from, fd_, to, count, copied)) {
    lastError_ = error;
    return -1;
  }
  // Both positions move only on success; after an error they stay put, even if part of the range
  // was already copied.
  source.position_ = from;
  position_ = to;
  return copied;
}

int64_t BinaryStream::ReceiveFrom(int source, int64_t count, bool* sourceEnded) {
  if (sourceEnded) *sourceEnded = false;
  if (fd_ < 0 || !writable_) {
    lastError_ = EBADF;
    return -1;
  }
  if (!Flush()) return -1;
  readBuffer_.clear();
  if (!pipe_) pipe_ = std::make_unique<io::SplicePipe>();
  off_t at = position_;
  const io::SplicePipe::Result r = pipe_->Move(source, fd_, at, count);
  // Stored before the error check, so unlike in CopyFrom a failed move also updates position_.
  position_ = at;
  if (sourceEnded) *sourceEnded = r.sourceEnded;
  if (r.fileError) {
    lastError_ = r.fileError;
    pipe_.reset();  // it may still hold bytes of the failed write
    return -1;
  }
  return r.moved;
}

void BinaryStream::Reserve(int64_t count) {
  if (fd_ < 0 || !writable_ || count <= 0 || position_ + count <= reservedEnd_) return;
  // FALLOC_FL_KEEP_SIZE leaves the visible length alone, and the result is ignored because
  // reserving is only a hint. After Reserve(50) at position 100 the mark is 150, so Reserve(20) at
  // 120 returns early.
  reservedEnd_ = position_ + count;
  (void)fallocate(fd_, FALLOC_FL_KEEP_SIZE, position_, count);
}

bool BinaryStream::Flush() {
  if (writeBuffer_.empty()) return true;
  int error = io::WriteAllAt(fd_, writeBuffer_.data(), writeBuffer_.size(), writeStart_);
  // Emptied even when the write failed: those bytes are dropped, not retried by a later Flush.
  writeBuffer_.clear();
  if (error) {
    lastError_ = error;
    return false;
  }
  return true;
}

// Compares device and inode, so it turns false once the path is renamed away or replaced. lstat
// makes a symbolic link at the path count as no match.
bool BinaryStream::IsAt(const FolderItem& file) const {
  struct stat open {
  }, there{};
  return fd_ >= 0 && !file.IsNil() && fstat(fd_, &open) == 0 &&
         lstat(file.NativePath().c_str(), &there) == 0 && S_ISREG(there.st_mode) &&
         open.st_dev == there.st_dev && open.st_ino == there.st_ino;
}

int64_t BinaryStream::HoleFrom(int64_t offset) const {
  const int64_t length = Length();
  if (fd_ < 0 || offset >= length) return length;
  // The end of the file counts as a hole, so a file without gaps yields its length. Moving the
  // descriptor's offset here does not disturb Read, which passes its own position.
  const off_t hole = ::lseek(fd_, static_cast<off_t>(offset), SEEK_HOLE);
  return hole < 0 ? length : std::min<int64_t>(hole, length);
}

bool BinaryStream::Truncate(int64_t length) {
  // Flushed before the cut, or pending bytes could later be written past the new end. position_ is
  // left where it was.
  if (fd_ < 0 || !writable_ || !Flush()) return false;
  readBuffer_.clear();
  if (ftruncate(fd_, static_cast<off_t>(length)) != 0) {
    lastError_ = errno;
    return false;
  }
  return true;
}

bool BinaryStream::Close() {
  if (fd_ < 0) return true;
  bool ok = Flush();
  // A body cut short leaves no reserved room behind its end.
  struct stat st {};
  // Truncating to the current size frees blocks reserved past it: with 120 bytes written of 150
  // reserved, the last 30 are given up. This follows Flush so that st_size includes the final
  // bytes.
  if (reservedEnd_ > 0 && fstat(fd_, &st) == 0 && st.st_size < reservedEnd_)
    (void)ftruncate(fd_, st.st_size);
  reservedEnd_ = 0;
  // An error from close is recorded only if Flush succeeded, so the earlier error is kept.
  if (close(fd_) != 0 && ok) {
    lastError_ = errno;
    ok = false;
  }
  fd_ = -1;
  readBuffer_.clear();
  pipe_.reset();
  return ok;
}

}  // namespace pf
