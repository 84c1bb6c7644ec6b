#pragma once

#include <functional>

#include "platform/io/FolderItem.h"

namespace prefs {

// The one folder that holds the settings file and every list file of the application.
class PreferenceFolder {
 public:
  using LockTest = std::function<bool(const pf::FolderItem& folder)>;

  // "pref" beside the executable when that folder exists, else "Quorvin" in the user's
  // Preferences folder (XDG config home). Not created here.
  static pf::FolderItem Find();

  // Find(), created when missing. The folder holds passwords in the clear, so a new folder
  // is owner-only and an existing one loses its group and other access bits (its owner
  // bits stay, so a locked folder stays locked), and so do the regular files in it, the
  // first time a process looks. Nil when it cannot be made.
  static pf::FolderItem Ensure();

  // Whether `folder` is locked: by default, it exists and we cannot change it.
  static bool IsLocked(const pf::FolderItem& folder);

  // Tests replace the lock test (root can write everywhere) and the executable's folder;
  // an empty test or a nil folder restores the default.
  static void SetLockTest(LockTest test);
  static void SetApplicationFolder(pf::FolderItem folder);
};

}  // namespace prefs
