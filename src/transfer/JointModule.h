#pragma once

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

// The free numbered form of `name` in `folder`: base + n + extension for the first n from 1
// whose item does not exist ("photo.jpg" gives "photo1.jpg"); the name with 10000 at the
// latest. `name` itself when it is free.
std::string MG_FreeFileName(std::string_view name, const pf::FolderItem& folder);

}  // namespace JointModule
