#pragma once

#include <cstdint>

#include "platform/io/FolderItem.h"

namespace pf {

// Which file an entry or an open descriptor is: its device and inode number. Another file put
// at the same name while this one lives (a hard link to a file elsewhere) has another
// identity, whatever its name and length say.
struct FileIdentity {
  uint64_t device = 0;
  uint64_t inode = 0;
  uint64_t links = 0;  // names the file has; not part of what it is

  bool Known() const { return inode != 0; }
  bool Same(const FileIdentity& o) const {
    return Known() && device == o.device && inode == o.inode;
  }

  // The file open on `fd`; unknown when it is none or no regular file.
  static FileIdentity Of(int fd);
  // The regular file at `item`, a link not followed; unknown for anything else.
  static FileIdentity At(const FolderItem& item);
};

}  // namespace pf
