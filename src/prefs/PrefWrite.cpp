#include "prefs/PrefWrite.h"

#include <cerrno>

#include "platform/io/SaveFile.h"
#include "prefs/PrefFile.h"
#include "prefs/PreferenceFolder.h"

namespace prefs {

PrefWriteResult MP_AppClose(bool openCheck, const prefa& pref, int* error) {
  if (!openCheck) return PrefWriteResult::NotOpened;
  if (PreferenceFolder::IsLocked(PreferenceFolder::Find())) return PrefWriteResult::Locked;
  auto failed = [error](int code) {
    if (error) *error = code ? code : EIO;
    return PrefWriteResult::Failed;
  };
  pf::FolderItem folder = PreferenceFolder::Ensure();
  if (folder.IsNil()) return failed(PreferenceFolder::Find().Exists() ? ENOTDIR : EIO);
  // Owner-only and replaced in one step: the file holds passwords, and a crash while
  // writing must leave the old settings.
  pf::SaveFile out(folder.Child(kPrefFileName), /*ownerOnly=*/true);
  if (!(out.Open() && out.Write(ComposePrefFile(pref)) && out.Commit()))
    return failed(out.LastErrorCode());
  if (error) *error = 0;
  return PrefWriteResult::Written;
}

}  // namespace prefs
