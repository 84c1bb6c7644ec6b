#include "scripts/ScriptFolder.h"

#include "platform/io/StandardFolder.h"

namespace {

pf::FolderItem& ApplicationFolderOverride() {
  static pf::FolderItem folder;
  return folder;
}

bool IsHomeFolder(const pf::FolderItem& item) {
  return item.NativePath().starts_with(pf::StandardFolder::ApplicationData().NativePath() + "/");
}

// Makes a missing folder; the one in the user's data folder is created for the owner alone,
// since scripts placed there run with the user's rights.
pf::FolderItem ExistingFolder(const pf::FolderItem& item) {
  if (item.IsNil()) return {};
  if (!item.Exists()) {
    if (!item.CreateAsFolderRecursive()) return {};
    if (IsHomeFolder(item)) item.SetOwnerOnly();
  }
  return item.Directory() ? item : pf::FolderItem();
}

}  // namespace

pf::FolderItem ScriptFolder::Find() {
  const pf::FolderItem& custom = ApplicationFolderOverride();
  const pf::FolderItem app = custom.IsNil() ? pf::StandardFolder::ApplicationFolder() : custom;
  if (!app.IsNil()) {
    // A portable copy keeps its scripts beside the program; an installed program in a system
    // folder cannot write there, so its users keep theirs in their own data folder.
    const pf::FolderItem beside = app.Child(kName);
    if (beside.Directory() && beside.IsWriteable()) return beside;
  }
  return pf::StandardFolder::ApplicationData().Child("Quorvin").Child(kName);
}

pf::FolderItem ScriptFolder::Ensure(std::string_view kind) {
  const pf::FolderItem root = ExistingFolder(Find());
  return root.IsNil() ? pf::FolderItem() : ExistingFolder(root.Child(kind));
}

void ScriptFolder::SetApplicationFolder(pf::FolderItem folder) {
  ApplicationFolderOverride() = std::move(folder);
}
