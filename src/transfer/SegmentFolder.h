#pragma once

#include <string>

#include "platform/io/FolderItem.h"

namespace transfer {

// The folder inside `parent` that holds the five segment files of the download saved as
// `fileName`: "~" + the name, as one safe path component. The claim, the segment writers of
// both back ends, the join and the give-up all find it here. Nil when no name can be made.
pf::FolderItem SegmentFolder(const pf::FolderItem& parent, const std::string& fileName);

}  // namespace transfer
