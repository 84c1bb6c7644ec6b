#pragma once

#include <cstdint>
#include <string>

#include "platform/io/FolderItem.h"

namespace transfer {

// The file a curl download writes its body to, opened here and handed to curl as its standard
// output, so that curl never opens a path by name: no link at the name is ever followed, also
// one put there after the name was chosen. Every way opens for appending, so a cut back to a
// length is where the next byte goes.
//
// An old file that is to be overwritten stays as it is until an accepted answer has begun, and
// is then overwritten in place, as the sockets overwrite it: its mode, owner and links stay,
// and a file the user may not write is not replaced. Till then curl writes into a working file
// that has no name (nothing is left of it, whatever ends the run); from Commit on, Pump moves
// what curl wrote there into the old file, freeing the working file's blocks as it goes, so the
// new bytes take their room once; once that curl has ended, the old file is what the next
// curl writes into (Settle).
class CurlOutputFile {
 public:
  enum class Way {
    Create,   // a new file at the name; nothing may be there
    Append,   // the regular file at the name, from its end
    Replace,  // the regular file at the name, overwritten in place from Commit on
  };

  CurlOutputFile() = default;
  // A committed file gets what curl wrote before the descriptors close.
  ~CurlOutputFile();
  CurlOutputFile(const CurlOutputFile&) = delete;
  CurlOutputFile& operator=(const CurlOutputFile&) = delete;

  // False, with nothing made, when the folder cannot be opened, or the name holds a link,
  // something that is no regular file, or (Create) anything at all. `mark`: the partial mark
  // a new file has before it has its name (none when "").
  bool Open(const pf::FolderItem& target, Way way, const std::string& mark = "");
  bool IsOpen() const { return fd_ >= 0; }
  // What curl writes to.
  int Descriptor() const { return fd_; }
  // The bytes curl wrote (by the descriptor): -1 when none is open.
  int64_t Length() const;
  // Replace: the old file has not been taken yet.
  bool Waiting() const { return fd_ >= 0 && replace_ && !committed_; }
  // The old file is emptied and takes what curl wrote, opened without following a link: only
  // while it is the regular file seen at Open (or the name is free, which then gets a new
  // file), and only when the user may write it. False (with LastError) otherwise.
  bool Commit(const std::string& mark = "");
  // Replace, after Commit: the old file takes what curl wrote since the last pump. True when
  // there is nothing to copy.
  bool Pump();
  // Replace, after Commit, with no curl writing any more: the rest is pumped, and the old file
  // itself is the descriptor from now on.
  bool Settle();
  // Replace: Commit took an old file (not a name found free), which is overwritten in place.
  bool Overwrites() const { return committed_ && overwrites_; }
  // The name now holds the decoded file in place of the one written, and it is this run's.
  void Decoded(uint64_t device, uint64_t inode) { written_ = {device, inode}; }
  // The name holds the file being written (after Commit, for Replace).
  bool AtName() const;
  bool Truncate(int64_t length);
  // The file written goes: the file at the name while it is still the one written. A file
  // still waiting to be replaced, or another file at the name, is left. False when it could
  // not be removed.
  bool Remove();
  // Why the last Commit or Pump failed (errno), 0 when none did.
  int LastError() const { return error_; }
  // Why writes into the descriptor fail now, as far as the file's state tells: ENOSPC when its
  // file system has no room left, EFBIG at the size limit of this process, else 0.
  int WriteFailure() const;

 private:
  struct Identity {
    uint64_t device = 0;
    uint64_t inode = 0;
    bool Same(const Identity& o) const { return device == o.device && inode == o.inode; }
  };
  // The entry at `name` in the folder, not followed; false when none or not a regular file.
  bool Entry(const std::string& name, Identity& id) const;
  bool Fail(int error);
  void Close();

  int folder_ = -1;
  int fd_ = -1;
  std::string name_;
  bool replace_ = false;
  bool committed_ = false;
  bool overwrites_ = false;
  Identity written_;  // the file at the name that is this run's
  int old_ = -1;      // Replace: the file the name held at Open (O_PATH)
  Identity oldId_;
  int target_ = -1;     // Replace, after Commit: the old file, open for writing
  int64_t copied_ = 0;  // what of the working file the old file holds
  int64_t freed_ = 0;   // what of the working file's front no longer takes room
  int error_ = 0;
};

}  // namespace transfer
