#pragma once

// Undoes the Content-Encoding of a file saved as it came (curl's), a slice at a time, so that
// the loop goes on between slices. The decoded bytes go to a file without a name beside it.
// A file this run made (or its own partial file) is then swapped for it at once: the decoded
// file takes the name, with the coded file's mode and attributes. An overwritten file is
// copied into instead, so that it keeps its mode, owner and links, and only while the name
// still holds the very file that was written; the copy frees the decoded file's blocks as it
// goes, so the decoded bytes take their room once. With the descriptor the coded bytes were
// written through, what has been decoded of them is freed as the decoding goes, so the coded
// and the decoded file never take their room at once: the coded file is no more use after a
// decoding that fails. The decoder and its bound are the ones the sockets decode with.
//
//   transfer::FileDecoding d(file, BodyDecoder::Coding::Gzip, false);
//   while (d.Step() == FileDecoding::State::Running) ... let the loop turn ...

#include <cstdint>
#include <string>

#include "platform/io/FileIdentity.h"
#include "platform/io/FolderItem.h"
#include "platform/io/UniqueFd.h"
#include "transfer/BodyDecoder.h"

namespace transfer {

class FileDecoding {
 public:
  enum class State {
    Running,
    Done,      // the file at the name now holds the decoded bytes
    Broken,    // the coded stream is broken or cut short
    TooLarge,  // the decoded bytes outgrew the decoder's bound
    Failed,    // the files could not be read, written or swapped, or the name holds another
  };
  static constexpr int64_t kStep = 1024 * 1024;  // coded bytes a step takes at most

  // `inPlace`: the file is someone's old file that was overwritten; it is copied into.
  // `written`: a descriptor (not kept) of the file the coded bytes were written to; its
  // decoded bytes are freed through it while it is the file at the name. -1: none freed.
  FileDecoding(const pf::FolderItem& file, BodyDecoder::Coding coding, bool inPlace,
               int written = -1);
  // A decoding that did not finish leaves no file of its own; the coded file stays.
  ~FileDecoding();
  FileDecoding(const FileDecoding&) = delete;
  FileDecoding& operator=(const FileDecoding&) = delete;

  State Step(int64_t codedBytes = kStep);
  int64_t DecodedLength() const { return written_; }
  // Why the decoded bytes could not be written (errno), 0 when they could.
  int WriteError() const { return error_; }
  // Done: the file that has the name now (the decoded one, or the old file copied into).
  pf::FileIdentity Result() const { return result_; }

 private:
  State End(State state);
  State Fail(int error);
  bool Write(std::string_view plain);
  bool Flush();
  // Feeds coded bytes that began at `at`, freeing each slice once it is decoded.
  bool Feed(std::string_view coded, int64_t at, bool& writeFailed);
  // The decoded file takes the name in the coded file's place.
  State Swap();
  // The old file takes the decoded bytes, a slice a step.
  State CopyStep();

  pf::FolderItem file_;
  bool inPlace_ = false;
  pf::io::UniqueFd folder_;
  pf::io::UniqueFd in_;      // the coded file
  pf::io::UniqueFd free_;    // the coded file, writable, to free what is decoded; or none
  int64_t freed_ = 0;        // the coded file's front that no longer takes room
  pf::FileIdentity coded_;   // the file curl wrote, as found at the start
  pf::io::UniqueFd out_;     // the decoded bytes, in a file without a name
  std::string hidden_;       // the decoded file's name beside the file, while it has one
  std::string buffer_;       // decoded bytes not yet written
  pf::io::UniqueFd target_;  // in place: the old file, once it is being copied into
  int64_t copied_ = 0;
  BodyDecoder decoder_;
  State state_ = State::Running;
  int64_t read_ = 0;
  int64_t written_ = 0;
  int error_ = 0;
  pf::FileIdentity result_;
};

}  // namespace transfer
