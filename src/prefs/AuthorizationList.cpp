/*
 * Moves the authorization entries between the record and a text file of their own, one entry per
 * line. Reading appends, so calling it twice on the same record doubles the entries; clear the
 * list first when reloading.
 */
#include "prefs/AuthorizationList.h"

#include "platform/io/BinaryStream.h"
#include "platform/io/SaveFile.h"
#include "prefs/LineText.h"
#include "prefs/PreferenceFolder.h"

namespace prefs {

void MP_AuthorizationListRead(prefa& pref) {
  pf::FolderItem file = PreferenceFolder::Ensure().Child(kAuthorizationListFileName);
  // A missing file is no error: the list simply keeps what it held.
  if (!file.Exists()) return;
  std::unique_ptr<pf::BinaryStream> stream = pf::BinaryStream::Open(file);
  if (!stream) return;
  for (std::string& line : SplitLines(stream->ReadAll()))
    if (!line.empty()) pref.AuthorizationList.push_back(std::move(line));
}

bool MP_AuthorizationListWrite(const prefa& pref) {
  pf::FolderItem folder = PreferenceFolder::Ensure();
  if (folder.IsNil()) return false;
  pf::SaveFile out(folder.Child(kAuthorizationListFileName), /*ownerOnly=*/true);
  if (!out.Open()) return false;
  out.SetDelimiter(std::string(kLineEnd));
  for (const std::string& entry : pref.AuthorizationList) out.WriteLine(OneLine(entry));
  return out.Commit();
}

}  // namespace prefs
