#pragma once

#include <vector>

#include "platform/io/FolderItem.h"

namespace pf {

// The user's and the application's well-known folders, looked up anew on each call so that
// tests can point HOME and the XDG variables elsewhere. None of them is created here.
class StandardFolder {
 public:
  // $HOME, else the password database's home.
  static FolderItem UserHome();
  // $XDG_CONFIG_HOME when it is an absolute path, else ~/.config.
  static FolderItem Preferences();
  // $XDG_DATA_HOME when it is an absolute path, else ~/.local/share.
  static FolderItem ApplicationData();
  // XDG_DOCUMENTS_DIR from $XDG_CONFIG_HOME/user-dirs.dirs (as xdg-user-dir reads it), else
  // ~/Documents.
  static FolderItem Documents();
  // The folder that holds the running executable.
  static FolderItem ApplicationFolder();
  // Where the bundled resources are looked for, in order: $QUORVIN_RESOURCES, then
  // <exe>/../share/quorvin/resources (the installed program's prefix). Only a program run
  // from its build tree (the build wrote kSourceTreeMarker beside it, naming the source
  // tree's resources folder) looks further: $QUORVIN_SOURCE_DIR/resources, then that folder.
  static std::vector<FolderItem> ResourceFolders();
  static constexpr const char* kSourceTreeMarker = "quorvin-source-tree";
  // The first existing folder of ResourceFolders(); nil when none exists.
  static FolderItem Resources();
  // $TMPDIR when set, else /tmp.
  static FolderItem Temporary();
};

}  // namespace pf
