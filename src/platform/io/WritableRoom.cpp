/*
 * Multiplies the available blocks by their unit size, for a descriptor or a path, capping the
 * result at the int64_t maximum.
 */
#include "platform/io/WritableRoom.h"

#include <limits>

namespace pf {

int64_t WritableRoom(const struct statvfs& fs) {
  const auto blocks = static_cast<uint64_t>(fs.f_bavail);
  const auto size = static_cast<uint64_t>(fs.f_frsize != 0 ? fs.f_frsize : fs.f_bsize);
  constexpr auto kMost = static_cast<uint64_t>(std::numeric_limits<int64_t>::max());
  // Dividing first avoids overflow in the product: at 4096 bytes, 2^51 blocks would make 2^63, one
  // too many.
  if (size != 0 && blocks > kMost / size) return std::numeric_limits<int64_t>::max();
  return static_cast<int64_t>(blocks * size);
}

std::optional<int64_t> WritableRoomOf(int fd) {
  struct statvfs fs {};
  if (fd < 0 || ::fstatvfs(fd, &fs) != 0) return std::nullopt;
  return WritableRoom(fs);
}

std::optional<int64_t> WritableRoomAt(const std::string& path) {
  struct statvfs fs {};
  if (path.empty() || ::statvfs(path.c_str(), &fs) != 0) return std::nullopt;
  return WritableRoom(fs);
}

}  // namespace pf
