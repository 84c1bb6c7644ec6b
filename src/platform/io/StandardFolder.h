#pragma once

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
  // The first existing folder of: $QUORVIN_RESOURCES, <exe>/../share/quorvin/resources (an
  // installed program), <exe>/../resources,
  // <exe>/../../resources, $QUORVIN_SOURCE_DIR/resources, the source tree's resources
  // folder known at build time. Nil when none exists.
  static FolderItem Resources();
  // $TMPDIR when set, else /tmp.
  static FolderItem Temporary();
};

}  // namespace pf
