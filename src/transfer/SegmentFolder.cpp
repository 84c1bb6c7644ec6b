#include "transfer/SegmentFolder.h"

#include "http/SafeName.h"

namespace transfer {

pf::FolderItem SegmentFolder(const pf::FolderItem& parent, const std::string& fileName) {
  if (parent.IsNil() || fileName.empty()) return {};
  const std::string name = http::SafePathComponent("~" + fileName);
  return name.empty() ? pf::FolderItem() : parent.Child(name);
}

}  // namespace transfer
