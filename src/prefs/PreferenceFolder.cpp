#include "prefs/PreferenceFolder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <mutex>
#include <set>
#include <string>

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

// Every file the folder holds is owner-only too, as the program writes them: a file an older
// version left readable is set so at the first look, before it is next written. Links and
// anything but regular files are left alone. Once a process per folder.
void DropGroupAndOtherAccessInside(const pf::FolderItem& folder) {
  static std::mutex lock;
  static std::set<std::string> done;
  {
    const std::lock_guard<std::mutex> guard(lock);
    if (!done.insert(folder.NativePath()).second) return;
  }
  const int dir =
      open(folder.NativePath().c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (dir < 0) return;
  std::unique_ptr<DIR, int (*)(DIR*)> entries(fdopendir(dir), closedir);
  if (!entries) {
    close(dir);
    return;
  }
  while (const dirent* e = readdir(entries.get())) {
    const std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    // Looked at before it is opened, so that no device or FIFO is ever opened.
    struct stat first {};
    if (fstatat(dir, name.c_str(), &first, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(first.st_mode) ||
        (first.st_mode & 077) == 0)
      continue;
    const int fd =
        openat(dir, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat st {};
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & 077) != 0)
      fchmod(fd, st.st_mode & 07700);
    close(fd);
  }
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
    DropGroupAndOtherAccessInside(folder);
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
