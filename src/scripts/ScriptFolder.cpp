#include "scripts/ScriptFolder.h"

#include "platform/io/StandardFolder.h"

namespace {

pf::FolderItem& ApplicationFolderOverride() {
  static pf::FolderItem folder;
  return folder;
}

pf::FolderItem ExistingFolder(const pf::FolderItem& item) {
  if (item.IsNil()) return {};
  if (!item.Exists()) item.CreateAsFolder();
  return item.Directory() ? item : pf::FolderItem();
}

}  // namespace

pf::FolderItem ScriptFolder::Find() {
  const pf::FolderItem& custom = ApplicationFolderOverride();
  const pf::FolderItem app = custom.IsNil() ? pf::StandardFolder::ApplicationFolder() : custom;
  return app.IsNil() ? pf::FolderItem() : app.Child(kName);
}

pf::FolderItem ScriptFolder::Ensure(std::string_view kind) {
  const pf::FolderItem root = ExistingFolder(Find());
  return root.IsNil() ? pf::FolderItem() : ExistingFolder(root.Child(kind));
}

void ScriptFolder::SetApplicationFolder(pf::FolderItem folder) {
  ApplicationFolderOverride() = std::move(folder);
}
