/*
 * Loads and saves small text lists, one entry a line, in the preference folder; Write flattens
 * each entry to a single line, so Read gets the same entries back except empty ones, which it
 * drops.
 */
#include "prefswindow/ListFile.h"

#include <memory>

#include "platform/io/BinaryStream.h"
#include "platform/io/SaveFile.h"
#include "prefs/LineText.h"
#include "prefs/PreferenceFolder.h"

namespace ListFile {

std::vector<std::string> Read(std::string_view name) {
  std::vector<std::string> lines;
  pf::FolderItem folder = prefs::PreferenceFolder::Ensure();
  if (folder.IsNil()) return lines;
  pf::FolderItem file = folder.Child(std::string(name));
  if (!file.Exists()) return lines;
  std::unique_ptr<pf::BinaryStream> stream = pf::BinaryStream::Open(file);
  if (!stream) return lines;
  for (std::string& line : prefs::SplitLines(stream->ReadAll()))
    if (!line.empty()) lines.push_back(std::move(line));
  return lines;
}

bool Write(std::string_view name, const std::vector<std::string>& entries) {
  pf::FolderItem folder = prefs::PreferenceFolder::Ensure();
  if (folder.IsNil()) return false;
  pf::SaveFile out(folder.Child(std::string(name)), /*ownerOnly=*/true);
  if (!out.Open()) return false;
  out.SetDelimiter(std::string(prefs::kLineEnd));
  // Without OneLine an entry that holds a line break would come back from Read as two entries.
  for (const std::string& entry : entries) out.WriteLine(prefs::OneLine(entry));
  return out.Commit();
}

}  // namespace ListFile
