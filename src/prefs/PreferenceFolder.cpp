#include "prefs/PreferenceFolder.h"

#include <sys/stat.h>

#include "platform/io/StandardFolder.h"

namespace prefs {

namespace {

// Process-wide hooks for tests; the application never sets them.
PreferenceFolder::LockTest& LockTestHook() {
  static PreferenceFolder::LockTest test;
  return test;
}

pf::FolderItem& ApplicationFolderHook() {
  static pf::FolderItem folder;
  return folder;
}

void DropGroupAndOtherAccess(const pf::FolderItem& folder) {
  struct stat st {};
  if (stat(folder.NativePath().c_str(), &st) != 0) return;
  mode_t wanted = st.st_mode & 0700;
  if ((st.st_mode & 07777) != wanted) chmod(folder.NativePath().c_str(), wanted);
}

}  // namespace

pf::FolderItem PreferenceFolder::Find() {
  pf::FolderItem application = ApplicationFolderHook();
  if (application.IsNil()) application = pf::StandardFolder::ApplicationFolder();
  pf::FolderItem beside = application.Child("pref");
  if (beside.Directory()) return beside;
  return pf::StandardFolder::Preferences().Child("Quorvin");
}

pf::FolderItem PreferenceFolder::Ensure() {
  pf::FolderItem folder = Find();
  if (folder.IsNil()) return folder;
  if (!folder.Directory()) {
    if (!folder.CreateAsFolderRecursive()) return pf::FolderItem();
    folder.SetOwnerOnly();
  } else {
    DropGroupAndOtherAccess(folder);
  }
  return folder;
}

bool PreferenceFolder::IsLocked(const pf::FolderItem& folder) {
  const LockTest& test = LockTestHook();
  return test ? test(folder) : folder.Locked();
}

void PreferenceFolder::SetLockTest(LockTest test) {
  LockTestHook() = std::move(test);
}

void PreferenceFolder::SetApplicationFolder(pf::FolderItem folder) {
  ApplicationFolderHook() = std::move(folder);
}

}  // namespace prefs
