/*
 * Move fills a kernel pipe from the source and has ToFile empty it into the file before the next
 * round, so the pipe is empty whenever the source is read. The first sign that splicing does not
 * work sets buffered_, which is never cleared: this object then stays with plain reads and writes.
 * The caller's offset marks the progress on both ways, which lets one take over where the other
 * stopped.
 */
#include "platform/io/SplicePipe.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/io/FileCopy.h"

namespace pf::io {

namespace {

constexpr int kPipeSize = 1024 * 1024;  // the unprivileged maximum; fewer calls per MiB
constexpr std::size_t kBufferSize = 256 * 1024;

bool NoSplice(int error) {
  // EINVAL: a file system or a file (O_APPEND) splice cannot write to.
  return error == EINVAL || error == ENOSYS || error == EOPNOTSUPP;
}

}  // namespace

SplicePipe::SplicePipe() {
  int fds[2];
  // Without a pipe the object still works: Move skips its splice loop and goes straight to
  // MoveBuffered.
  if (pipe2(fds, O_CLOEXEC) != 0) {
    buffered_ = true;
    return;
  }
  out_ = fds[0];
  in_ = fds[1];
  (void)fcntl(in_, F_SETPIPE_SZ, kPipeSize);  // a smaller pipe only costs calls
  const int size = fcntl(in_, F_GETPIPE_SZ);
  // 65536 is the usual Linux pipe size, assumed when the kernel does not tell.
  capacity_ = size > 0 ? size : 65536;
}

SplicePipe::~SplicePipe() {
  if (in_ >= 0) close(in_);
  if (out_ >= 0) close(out_);
}

SplicePipe::Result SplicePipe::Move(int source, int file, off_t& offset, int64_t count) {
  const off_t start = offset;
  Result r;
  while (!buffered_ && offset - start < count) {
    // A round asks for no more than the pipe holds: with a capacity of 65536 and a count of 100000
    // the rounds ask for at most 65536 and then, if that was filled, 34464.
    const int64_t want = std::min<int64_t>(capacity_, count - (offset - start));
    const ssize_t n = splice(source, nullptr, in_, nullptr, static_cast<size_t>(want),
                             SPLICE_F_MOVE | SPLICE_F_NONBLOCK);
    if (n == 0) {
      r.sourceEnded = true;
      break;
    }
    if (n < 0) {
      if (errno == EINTR) continue;
      // As the pipe is empty here, EAGAIN means that the source has no bytes waiting, not that the
      // pipe is full.
      if (errno == EAGAIN) break;
      if (NoSplice(errno)) {
        buffered_ = true;  // the pipe is empty: nothing is lost by changing the way
        break;
      }
      r.sourceEnded = true;
      break;
    }
    if (int error = ToFile(file, offset, n)) {
      r.fileError = error;  // what the pipe still holds is lost with the transfer
      break;
    }
  }
  // Reached with bytes still to move when splicing was off from the start, was refused by the
  // source, or was given up inside ToFile, which has by then drained the pipe through the buffer.
  if (buffered_ && !r.fileError && !r.sourceEnded && offset - start < count) {
    const Result rest = MoveBuffered(source, file, offset, count - (offset - start));
    r.sourceEnded = rest.sourceEnded;
    r.fileError = rest.fileError;
  }
  // Taken from the offset, so that spliced and buffered bytes are both counted.
  r.moved = offset - start;
  return r;
}

// Returns 0 only once all `count` bytes have left the pipe for the file, else an errno.
int SplicePipe::ToFile(int file, off_t& offset, int64_t count) {
  while (count > 0) {
    if (!buffered_) {
      // splice advances offset itself; the buffered way below has to add to it by hand.
      const ssize_t n =
          splice(out_, nullptr, file, &offset, static_cast<size_t>(count), SPLICE_F_MOVE);
      if (n > 0) {
        count -= n;
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      // A result of 0 would repeat forever while bytes are still owed, so it is reported as EIO.
      if (n == 0 || !NoSplice(errno)) return n == 0 ? EIO : errno;
      buffered_ = true;
    }
    // The file cannot take a splice: what the pipe holds goes through the buffer.
    if (!buffer_) buffer_ = std::make_unique<char[]>(kBufferSize);
    const ssize_t got = read(out_, buffer_.get(), std::min<size_t>(kBufferSize, count));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return got == 0 ? EIO : errno;
    if (int error = WriteAllAt(file, buffer_.get(), static_cast<size_t>(got), offset)) return error;
    offset += got;
    count -= got;
  }
  return 0;
}

SplicePipe::Result SplicePipe::MoveBuffered(int source, int file, off_t& offset, int64_t count) {
  if (!buffer_) buffer_ = std::make_unique<char[]>(kBufferSize);
  Result r;
  while (count > 0) {
    const ssize_t got = read(source, buffer_.get(), std::min<size_t>(kBufferSize, count));
    if (got < 0 && errno == EINTR) continue;
    // An empty socket is not an end: the loop stops with sourceEnded false and the caller can come
    // back later.
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
    if (got <= 0) {
      r.sourceEnded = true;
      break;
    }
    if (int error = WriteAllAt(file, buffer_.get(), static_cast<size_t>(got), offset)) {
      r.fileError = error;
      break;
    }
    offset += got;
    count -= got;
    r.moved += got;
  }
  return r;
}

}  // namespace pf::io
