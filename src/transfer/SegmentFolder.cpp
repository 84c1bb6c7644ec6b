/*
 * Names the folder of a split download's segment files, judges whether a part is whole, and clears
 * the folder or rescues its first part. The functions share no state and meet only in names on
 * disk: the "~" folder and segment0 to segment4 inside it. Links are turned away before a part is
 * deleted or moved.
 */
#include "transfer/SegmentFolder.h"

#include "http/SafeName.h"
#include "platform/io/BinaryStream.h"
#include "transfer/PartialMark.h"

namespace transfer {

pf::FolderItem SegmentFolder(const pf::FolderItem& parent, const std::string& fileName) {
  if (parent.IsNil() || fileName.empty()) return {};
  const std::string name = http::SafePathComponent("~" + fileName);
  return name.empty() ? pf::FolderItem() : parent.Child(name);
}

bool SegmentFileWhole(int k, int64_t length, const std::array<int64_t, 5>& planned) {
  if (k < 0 || k > 4) return false;
  int64_t whole = 0;
  for (const int64_t l : planned) whole += l;
  // With five planned lengths of 10, segment0 passes at 10 to 50, segment1 at 10 only.
  return k == 0 ? length >= planned[0] && length <= whole : length == planned[k];
}

void DropSegments(const pf::FolderItem& folder, const std::array<bool, 5>& which) {
  if (folder.IsNil() || folder.IsLink() || !folder.Directory()) return;
  for (size_t k = 0; k < which.size(); ++k) {
    const pf::FolderItem part = folder.Child("segment" + std::to_string(k));
    if (which[k] && !part.IsNil() && !part.IsLink() && part.Exists() && !part.Directory())
      part.Delete();
  }
  // The claim goes only after the folder has: one that cannot be deleted stays claimed.
  if (folder.Delete()) PartialMark::Clear(folder);
}

pf::FolderItem KeepSegmentFront(const pf::FolderItem& folder, const pf::FolderItem& destination,
                                const std::string& fileName, const std::string& url,
                                const std::string& version) {
  if (folder.IsNil() || folder.IsLink() || !folder.Directory() || destination.IsNil() ||
      url.empty())
    return {};
  pf::FolderItem front = folder.Child("segment0");
  const std::string name = http::SafePathComponent(fileName);
  const pf::FolderItem target = name.empty() ? pf::FolderItem() : destination.Child(name);
  if (front.IsNil() || front.IsLink() || front.Directory() || target.IsNil() || target.Exists())
    return {};
  // Held open across the move, so that IsAt can compare what ends up at the target with the file
  // checked here.
  const auto open = pf::BinaryStream::Open(front);
  if (!open || open->Length() <= 0 || open->Identity().links != 1) return {};
  if (!PartialMark::Set(front, url, {.validator = version})) return {};
  if (!front.MoveFileTo(target)) return {};
  // Another file put at either name meanwhile is not the front.
  return open->IsAt(target) ? target : pf::FolderItem();
}

}  // namespace transfer
