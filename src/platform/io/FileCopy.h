#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <string_view>

// Low-level helpers shared by FolderItem and the streams. Each answers 0 or an errno value.
namespace pf::io {

// rename(2) that fails with EEXIST instead of replacing an existing target.
int RenameNoReplace(const std::string& from, const std::string& to);

// Copies `from` (a file, or with `wholeTree` also a folder) to a temporary name beside `to`,
// then renames it into place without replacing anything. A failure leaves no partial target.
int CopyIntoPlace(const std::string& from, const std::string& to, bool wholeTree);

// Copies up to `count` bytes between open files at explicit offsets, in kernel space where
// the file systems allow it; advances both offsets. `copied` receives the bytes moved (fewer
// than `count` only at the end of the source).
int CopyRange(int fromFd, off_t& fromOffset, int toFd, off_t& toOffset, int64_t count,
              int64_t& copied);

// Opens an existing regular file with `flags` (O_RDONLY or O_RDWR, plus O_CLOEXEC). The open
// itself does not block (a FIFO or a device under a file's name would hang a blocking
// open for good), and anything but a regular file is refused: EISDIR for a folder, EINVAL
// for the rest. `fd` receives the descriptor, in blocking mode again.
int OpenRegularFile(const std::string& path, int flags, int& fd);

// The process's file creation mask, read without changing it.
mode_t CurrentUmask();

// Writes all of `size` bytes at `offset` (pwrite until done).
int WriteAllAt(int fd, const char* data, size_t size, off_t offset);

// Writes all of `size` bytes at the file position (write until done).
int WriteAll(int fd, const char* data, size_t size);

// A new regular file `name` in the open folder `folder` that has the extended attribute
// `attribute` (= `value`) before it has its name, so that no moment shows the file without it:
// made without a name (or under a hidden one) and linked in. Anything at `name` gives EEXIST
// and is left alone; nothing is made through a link. Where the file system keeps no
// attributes the file is made without. `fd` receives it, opened with `flags` (O_WRONLY or
// O_RDWR, and O_APPEND, O_CLOEXEC ...) and made with `mode` (less the umask).
int CreateMarked(int folder, const std::string& name, int flags, mode_t mode,
                 const std::string& attribute, std::string_view value, int& fd);

// As CreateMarked, for a new folder at `path`: made under a hidden name beside it, given the
// attribute and renamed into place without replacing anything (EEXIST).
int CreateMarkedFolder(const std::string& path, const std::string& attribute,
                       std::string_view value);

// Frees the blocks of `length` bytes from `offset`, the file's length unchanged: what was
// copied elsewhere no longer takes room twice. EOPNOTSUPP where the file system cannot.
int PunchHole(int fd, off_t offset, off_t length);

}  // namespace pf::io
