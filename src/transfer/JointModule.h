#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/io/BinaryStream.h"
#include "platform/io/FolderItem.h"

// Joining the segment files of a split download.
namespace JointModule {

// Appends every byte of `source` to the end of `destination` (created when missing), in the
// kernel where the file systems allow it, yielding every few milliseconds inside a
// cooperative thread. True only when the whole source was appended; on a failure the
// destination keeps its earlier length. A destination that is a symbolic link is refused.
bool MG_Joint(const pf::FolderItem& source, const pf::FolderItem& destination);
// The same between open files: every byte of `source` from its start goes to the end of
// `destination`, which is cut back to its earlier length on a failure.
bool MG_Joint(pf::BinaryStream& source, pf::BinaryStream& destination);

// Appends the bytes of `source` from `from` to the end of `destination`, then frees the
// source's blocks (its length kept, it reads as zeros), so that the two take the room of one
// and the source's part at most besides. Nothing is undone on a failure: what was appended
// stays, and the source still holds every byte. 0 when the whole rest was appended, else an errno
// value (EIO where the source has a hole in what is to be appended: its bytes are gone). Inside a
// cooperative thread it yields every few milliseconds and ends with ECANCELED where `stopped`
// then says so. Without `free` the source is left as it is.
int MG_AppendFreeing(pf::BinaryStream& source, int64_t from, pf::BinaryStream& destination,
                     const std::function<bool()>& stopped = {}, bool free = true);

// The free numbered form of `name` in `folder`: base + n + extension for the first n from 1
// whose item does not exist ("photo.jpg" gives "photo1.jpg"); the name with 10000 at the
// latest. `name` itself when it is free.
std::string MG_FreeFileName(std::string_view name, const pf::FolderItem& folder);

}  // namespace JointModule
