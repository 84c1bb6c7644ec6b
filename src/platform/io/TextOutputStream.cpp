/*
 * Gathers text in memory and passes it to the descriptor once 64 KiB are waiting, or on Flush and
 * Close. Create and Append share OpenWith and differ only in truncating or appending. A failed
 * Write, Flush or Close leaves its errno value in lastError_, which later successes do not reset.
 */
#include "platform/io/TextOutputStream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/io/FileCopy.h"

namespace pf {

std::unique_ptr<TextOutputStream> TextOutputStream::OpenWith(const FolderItem& file, int flags,
                                                             bool ownerOnly, int* error) {
  int e = EINVAL;
  if (!file.IsNil()) {
    // Never through a link: a log or list file that is one is refused (ELOOP).
    int fd = open(file.NativePath().c_str(), flags | O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC,
                  ownerOnly ? 0600 : 0666);
    // The mode given to open counts only for a file it creates; fchmod also narrows one that
    // existed.
    if (fd >= 0 && (!ownerOnly || fchmod(fd, 0600) == 0)) {
      if (error) *error = 0;
      return std::unique_ptr<TextOutputStream>(new TextOutputStream(fd));
    }
    // Saved before close, which may change errno.
    e = errno;
    if (fd >= 0) close(fd);
  }
  if (error) *error = e;
  return nullptr;
}

std::unique_ptr<TextOutputStream> TextOutputStream::Create(const FolderItem& file, bool ownerOnly,
                                                           int* error) {
  return OpenWith(file, O_TRUNC, ownerOnly, error);
}

std::unique_ptr<TextOutputStream> TextOutputStream::Append(const FolderItem& file, bool ownerOnly,
                                                           int* error) {
  return OpenWith(file, O_APPEND, ownerOnly, error);
}

TextOutputStream::~TextOutputStream() {
  Close();
}

bool TextOutputStream::Write(std::string_view text) {
  if (fd_ < 0) {
    lastError_ = EBADF;
    return false;
  }
  buffer_.append(text);
  return buffer_.size() < kBufferSize || Flush();
}

bool TextOutputStream::WriteLine(std::string_view text) {
  return Write(text) && Write(delimiter_);
}

bool TextOutputStream::Flush() {
  if (buffer_.empty()) return true;
  int error = io::WriteAll(fd_, buffer_.data(), buffer_.size());
  // Emptied after a failure too: the unwritten text is dropped, and Close does not try it again.
  buffer_.clear();
  if (error) lastError_ = error;
  return error == 0;
}

bool TextOutputStream::Close() {
  if (fd_ < 0) return true;
  bool ok = Flush();
  // A close error is recorded only when the flush succeeded, so the earlier error is kept.
  if (close(fd_) != 0 && ok) {
    lastError_ = errno;
    ok = false;
  }
  fd_ = -1;
  return ok;
}

}  // namespace pf
