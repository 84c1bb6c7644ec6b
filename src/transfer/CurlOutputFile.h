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
// An old file that is to be overwritten stays as it is until an accepted answer has begun: the
// body goes to a hidden working file beside it, which takes the name on Commit. The working
// file goes when this is dropped uncommitted.
class CurlOutputFile {
 public:
  enum class Way {
    Create,   // a new file at the name; nothing may be there
    Append,   // the regular file at the name, from its end
    Replace,  // a working file beside the name; the file at the name stays until Commit
  };

  CurlOutputFile() = default;
  ~CurlOutputFile();
  CurlOutputFile(const CurlOutputFile&) = delete;
  CurlOutputFile& operator=(const CurlOutputFile&) = delete;

  // False, with nothing made, when the folder cannot be opened, or the name holds a link,
  // something that is no regular file, or (Create) anything at all.
  bool Open(const pf::FolderItem& target, Way way);
  bool IsOpen() const { return fd_ >= 0; }
  int Descriptor() const { return fd_; }
  // The file being written, by its descriptor: -1 when none is open.
  int64_t Length() const;
  // A working file that has not taken the name yet.
  bool Waiting() const { return !work_.empty(); }
  // The working file takes the name. The old file is replaced only while it is the one seen at
  // Open (or gone): a link or another file put at the name since is left alone, and false.
  bool Commit();
  // The name holds the file being written (after Commit, for a working file).
  bool AtName() const;
  bool Truncate(int64_t length);
  // The file written goes: a working file, or the file at the name while it is still the one
  // written. Another file at the name is left. False when it could not be removed.
  bool Remove();

 private:
  struct Identity {
    uint64_t device = 0;
    uint64_t inode = 0;
    bool Same(const Identity& o) const { return device == o.device && inode == o.inode; }
  };
  // The entry at `name` in the folder, not followed; false when none or not a regular file.
  bool Entry(const std::string& name, Identity& id) const;
  void Close();

  int folder_ = -1;
  int fd_ = -1;
  std::string name_;
  std::string work_;  // the working file's name while it waits
  Identity written_;  // the file the descriptor writes
  int old_ = -1;      // Replace: the file the name held at Open (O_PATH)
  Identity oldId_;
};

}  // namespace transfer
