#include "transfer/SegmentFolder.h"

#include "http/SafeName.h"
#include "transfer/PartialMark.h"

namespace transfer {

pf::FolderItem SegmentFolder(const pf::FolderItem& parent, const std::string& fileName) {
  if (parent.IsNil() || fileName.empty()) return {};
  const std::string name = http::SafePathComponent("~" + fileName);
  return name.empty() ? pf::FolderItem() : parent.Child(name);
}

void DropSegments(const pf::FolderItem& folder, const std::array<bool, 5>& which) {
  if (folder.IsNil() || folder.IsLink() || !folder.Directory()) return;
  for (size_t k = 0; k < which.size(); ++k) {
    const pf::FolderItem part = folder.Child("segment" + std::to_string(k));
    if (which[k] && !part.IsNil() && !part.IsLink() && part.Exists() && !part.Directory())
      part.Delete();
  }
  if (folder.Delete()) PartialMark::Clear(folder);
}

}  // namespace transfer
