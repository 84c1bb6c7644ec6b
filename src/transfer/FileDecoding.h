#pragma once

// Undoes the Content-Encoding of a file saved as it came (curl's), a block at a time, so that
// the loop goes on between blocks: the decoded bytes go to a new hidden file beside it, and
// from there back into the file itself. The decoder and its bound are the ones the sockets
// decode with.
//
//   transfer::FileDecoding d(file, BodyDecoder::Coding::Gzip);
//   while (d.Step() == FileDecoding::State::Running) ... let the loop turn ...

#include <cstdint>
#include <memory>

#include "platform/io/BinaryStream.h"
#include "platform/io/FolderItem.h"
#include "transfer/BodyDecoder.h"

namespace transfer {

class FileDecoding {
 public:
  enum class State {
    Running,
    Done,      // the file now holds the decoded bytes
    Broken,    // the coded stream is broken or cut short
    TooLarge,  // the decoded bytes outgrew the decoder's bound
    Failed,    // the files could not be read, written or swapped
  };
  static constexpr int64_t kStep = 1024 * 1024;  // coded bytes a step takes

  FileDecoding(const pf::FolderItem& file, BodyDecoder::Coding coding);
  // A decoding that did not finish leaves no file of its own; the coded file stays.
  ~FileDecoding();
  FileDecoding(const FileDecoding&) = delete;
  FileDecoding& operator=(const FileDecoding&) = delete;

  State Step(int64_t codedBytes = kStep);
  int64_t DecodedLength() const { return written_; }
  // Why the decoded bytes could not be written (errno), 0 when they could.
  int WriteError() const { return error_; }

 private:
  State End(State state);

  pf::FolderItem file_;
  pf::FolderItem decoded_;
  std::unique_ptr<pf::BinaryStream> in_;
  std::unique_ptr<pf::BinaryStream> out_;
  BodyDecoder decoder_;
  State state_ = State::Running;
  int64_t written_ = 0;
  int error_ = 0;
};

}  // namespace transfer
