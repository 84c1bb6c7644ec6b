#pragma once

#include <sys/types.h>

#include <cstdint>
#include <memory>

namespace pf::io {

// Moves bytes from a non-blocking socket into a file through a pipe (splice(2)), so that they
// never pass through user space: the kernel's one copy into the page cache is the only one.
// Where the kernel cannot splice, the same bytes go through a buffer instead.
class SplicePipe {
 public:
  SplicePipe();
  ~SplicePipe();
  SplicePipe(const SplicePipe&) = delete;
  SplicePipe& operator=(const SplicePipe&) = delete;

  struct Result {
    int64_t moved = 0;         // bytes now in the file
    bool sourceEnded = false;  // end of stream, or an error of the socket (read from it)
    int fileError = 0;         // errno of a failed write: the transfer has failed
  };

  // Up to `count` bytes that wait on `source` go to `file` at `offset`, which advances; stops
  // early when nothing more waits (EAGAIN). After a file error the pipe is not to be used again.
  Result Move(int source, int file, off_t& offset, int64_t count);

 private:
  int ToFile(int file, off_t& offset, int64_t count);
  Result MoveBuffered(int source, int file, off_t& offset, int64_t count);

  int in_ = -1;   // the pipe's write end, filled from the socket
  int out_ = -1;  // its read end, emptied into the file
  int64_t capacity_ = 0;
  bool buffered_ = false;  // no splice here: read and write instead
  std::unique_ptr<char[]> buffer_;
};

}  // namespace pf::io
