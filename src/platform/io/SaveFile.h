#pragma once

#include <string>
#include <string_view>

struct stat;

#include "platform/io/FolderItem.h"

namespace pf {

// Rewrites a whole file atomically: the text goes to a temporary file beside the target,
// which replaces the target only on Commit. Until then, and when the writer is abandoned
// (destroyed without Commit, or the program dies), the old file stays as it was.
class SaveFile {
 public:
  // `ownerOnly` gives the new file mode 0600 before any byte is written; otherwise it takes
  // the old file's mode, or 0666 less the umask for a new file.
  explicit SaveFile(FolderItem target, bool ownerOnly = false);
  ~SaveFile();
  SaveFile(const SaveFile&) = delete;
  SaveFile& operator=(const SaveFile&) = delete;

  bool Open();
  bool IsOpen() const { return fd_ >= 0; }

  const std::string& Delimiter() const { return delimiter_; }
  void SetDelimiter(std::string delimiter) { delimiter_ = std::move(delimiter); }
  bool Write(std::string_view bytes);
  bool WriteLine(std::string_view text);

  // Hands what is written so far to the kernel and has it start writing that to disk,
  // without waiting: the Commit of a long file, written in slices, then waits for little.
  bool StartWriteback();
  // Writes out what is buffered and tells the temporary file's status: once committed, the
  // target has its inode, size and modification time.
  bool Status(struct stat& st);
  // Writes everything, syncs it to disk and puts the file in place. False, with the old file
  // kept, when any step (or an earlier Write) failed.
  bool Commit();
  // Drops the temporary file; the old file stays.
  void Cancel();

  int LastErrorCode() const { return lastError_; }

 private:
  bool FlushBuffer();
  std::string TempPrefix() const;
  void RemoveLeftovers() const;

  FolderItem target_;
  bool ownerOnly_;
  int fd_ = -1;
  int lastError_ = 0;
  std::string tempPath_;
  std::string buffer_;
  std::string delimiter_ = "\n";
};

}  // namespace pf
