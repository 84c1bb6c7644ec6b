#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/io/FileIdentity.h"
#include "platform/io/FolderItem.h"
#include "platform/io/SplicePipe.h"

namespace pf {

// A buffered byte stream over one file, with 64-bit positions. Opening answers nullptr when
// the file cannot be opened; `error` then receives the errno value. A stream that can write
// never opens through a symbolic link: a link as the file, dangling or not, gives ELOOP.
class BinaryStream {
 public:
  // For reading, or for reading and writing (positioned at 0, nothing truncated). Only a
  // regular file opens: EISDIR for a folder, EINVAL for anything else.
  static std::unique_ptr<BinaryStream> Open(const FolderItem& file, bool writable = false,
                                            int* error = nullptr);
  // An empty file (an existing one is truncated), open for reading and writing.
  // `ownerOnly` gives it mode 0600 before any byte is written.
  static std::unique_ptr<BinaryStream> Create(const FolderItem& file, bool ownerOnly = false,
                                              int* error = nullptr);
  // As Create, for a file that must not exist yet: anything already there, a link among
  // them, gives EEXIST and is left alone.
  static std::unique_ptr<BinaryStream> CreateNew(const FolderItem& file, bool ownerOnly = false,
                                                 int* error = nullptr);

  // As CreateNew, the new file carrying the extended attribute `attribute` (= `value`) before
  // it has its name (io::CreateMarked).
  static std::unique_ptr<BinaryStream> CreateMarked(const FolderItem& file,
                                                    const std::string& attribute,
                                                    std::string_view value, int* error = nullptr);

  ~BinaryStream();
  BinaryStream(const BinaryStream&) = delete;
  BinaryStream& operator=(const BinaryStream&) = delete;

  // Up to `count` bytes from the position; fewer at the end of the file.
  std::string Read(int64_t count);
  // The rest of the file from the position.
  std::string ReadAll();
  bool Write(std::string_view bytes);

  int64_t Position() const { return position_; }
  // May lie past the end; a later write there leaves a hole of zero bytes.
  void SetPosition(int64_t position) { position_ = position < 0 ? 0 : position; }
  int64_t Length() const;
  bool Eof() const { return position_ >= Length(); }

  // Appends up to `count` bytes of `source` from its position at this stream's position,
  // in the kernel where possible (copy_file_range); both positions advance. Answers the
  // bytes copied, or -1 on an error (LastErrorCode()).
  int64_t CopyFrom(BinaryStream& source, int64_t count);

  // Moves up to `count` bytes waiting on the non-blocking socket `source` to the position,
  // in the kernel (see SplicePipe); the position advances. Answers the bytes moved, -1 when
  // the file failed (LastErrorCode()). `sourceEnded` tells that the socket has closed or failed.
  int64_t ReceiveFrom(int source, int64_t count, bool* sourceEnded);
  // Asks the file system for the room of `count` bytes from the position ahead of the writes
  // (the length stays): a long body then costs no block allocation per write. Where the file
  // system cannot, or lacks the room, nothing changes and the writes find out as ever. What
  // the close finds unused past the end is given back.
  void Reserve(int64_t count);

  bool Flush();
  // Writes what is buffered and closes; false when that failed. Later calls do nothing.
  bool Close();
  bool IsOpen() const { return fd_ >= 0; }
  // The entry at `file` (a link not followed) is the file this stream is open on.
  bool IsAt(const FolderItem& file) const;
  // The file this stream is open on, with its count of names.
  FileIdentity Identity() const { return FileIdentity::Of(fd_); }
  // Cuts the file (what is buffered written first) to `length` bytes.
  bool Truncate(int64_t length);
  // Where the bytes from `offset` first meet a hole (freed or never written); the length when
  // none, or where the file system cannot tell.
  int64_t HoleFrom(int64_t offset) const;

  int LastErrorCode() const { return lastError_; }

 private:
  BinaryStream(int fd, bool writable) : fd_(fd), writable_(writable) {}
  static std::unique_ptr<BinaryStream> CreateWith(const FolderItem& file, int flags, bool ownerOnly,
                                                  int* error);
  bool FillAt(int64_t position);

  static constexpr size_t kBufferSize = 256 * 1024;

  int fd_ = -1;
  bool writable_ = false;
  int64_t position_ = 0;
  int lastError_ = 0;
  // Read-ahead: bytes of the file starting at readStart_.
  std::string readBuffer_;
  int64_t readStart_ = 0;
  // Bytes not yet written, belonging at writeStart_.
  std::string writeBuffer_;
  int64_t writeStart_ = 0;
  std::unique_ptr<io::SplicePipe> pipe_;  // made by the first ReceiveFrom
  int64_t reservedEnd_ = 0;               // Reserve asked up to here (tried once per end)
};

}  // namespace pf
