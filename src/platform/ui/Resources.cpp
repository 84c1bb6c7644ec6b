/*
 * Finds a plain file name in the resource folders, where the first match that is not a directory
 * wins; a name with a slash finds nothing.
 */
#include "platform/ui/Resources.h"

#include "platform/io/StandardFolder.h"

namespace pf {

std::string ResourcePath(const std::string& name) {
  if (name.empty() || name.find('/') != std::string::npos) return {};
  for (const FolderItem& folder : StandardFolder::ResourceFolders()) {
    const FolderItem file = folder.Child(name);
    if (file.Exists() && !file.Directory()) return file.NativePath();
  }
  return {};
}

}  // namespace pf
