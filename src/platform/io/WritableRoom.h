#pragma once

#include <sys/statvfs.h>

#include <cstdint>
#include <optional>
#include <string>

namespace pf {

// The bytes the current user can surely still write on a file system, by one rule wherever
// the program asks whether something fits: f_bavail, what is left outside the blocks the file
// system keeps back. Root gets the same, not f_bfree: whether root may write into that reserve
// depends on the mount (its reserved uid and gid, a strict reserve, the capabilities of the
// process), so a check that counted it could call a full disk roomy.
int64_t WritableRoom(const struct statvfs& fs);

// The same for the file system holding the open `fd` or the entry at `path`; nullopt when it
// cannot be asked.
std::optional<int64_t> WritableRoomOf(int fd);
std::optional<int64_t> WritableRoomAt(const std::string& path);

}  // namespace pf
