#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/io/FolderItem.h"

namespace transfer {

// The folder inside `parent` that holds the five segment files of the download saved as
// `fileName`: "~" + the name, as one safe path component. The claim, the segment writers of
// both back ends, the join and the give-up all find it here. Nil when no name can be made.
pf::FolderItem SegmentFolder(const pf::FolderItem& parent, const std::string& fileName);

// Whether segment file `k` of `length` bytes holds its whole range, by the planned lengths of
// the five: exactly its own, except segment0, which may also hold the parts a join appended to
// it before a kill (at most all of them).
bool SegmentFileWhole(int k, int64_t length, const std::array<int64_t, 5>& planned);

// Deletes the segment files `which` picks (never a link or a folder of that name), then the
// folder itself when nothing else is in it, with its claim.
void DropSegments(const pf::FolderItem& folder, const std::array<bool, 5>& which);

// The front of the file the segments hold (segment0, with whatever a join appended to it)
// moved out to `fileName` in `destination` as `url`'s partial file of `version`
// (FileVersion::Text), marked before it has that name; never over anything there. Nil when
// there is no such front, or it could not be kept so.
pf::FolderItem KeepSegmentFront(const pf::FolderItem& folder, const pf::FolderItem& destination,
                                const std::string& fileName, const std::string& url,
                                const std::string& version);

}  // namespace transfer
