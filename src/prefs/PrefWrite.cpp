#include "prefs/PrefWrite.h"

#include "platform/io/SaveFile.h"
#include "prefs/PrefFile.h"
#include "prefs/PreferenceFolder.h"

namespace prefs {

PrefWriteResult MP_AppClose(bool openCheck, const prefa& pref) {
  if (!openCheck) return PrefWriteResult::NotOpened;
  if (PreferenceFolder::IsLocked(PreferenceFolder::Find())) return PrefWriteResult::Locked;
  pf::FolderItem folder = PreferenceFolder::Ensure();
  if (folder.IsNil()) return PrefWriteResult::Failed;
  // Owner-only and replaced in one step: the file holds passwords, and a crash while
  // writing must leave the old settings.
  pf::SaveFile out(folder.Child(kPrefFileName), /*ownerOnly=*/true);
  bool ok = out.Open() && out.Write(ComposePrefFile(pref)) && out.Commit();
  return ok ? PrefWriteResult::Written : PrefWriteResult::Failed;
}

}  // namespace prefs
