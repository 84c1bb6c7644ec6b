/*
 * Turns stat results into device, inode and link count; a failed lookup or anything but a regular
 * file gives the all-zero identity, for which Same() answers false, even against another such one.
 */
#include "platform/io/FileIdentity.h"

#include <sys/stat.h>

namespace pf {

namespace {

FileIdentity From(const struct stat& st) {
  if (!S_ISREG(st.st_mode)) return {};
  return {static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino),
          static_cast<uint64_t>(st.st_nlink)};
}

}  // namespace

FileIdentity FileIdentity::Of(int fd) {
  struct stat st {};
  if (fd < 0 || fstat(fd, &st) != 0) return {};
  return From(st);
}

FileIdentity FileIdentity::At(const FolderItem& item) {
  struct stat st {};
  if (item.IsNil() || lstat(item.NativePath().c_str(), &st) != 0) return {};
  return From(st);
}

}  // namespace pf
