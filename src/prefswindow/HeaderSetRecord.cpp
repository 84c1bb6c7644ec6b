/*
 * Reads single fields out of a header set, cleans typed text so that it can become one, and writes
 * the whole list of sets to disk. Within a set Chr(1) parts the fields and CR LF the lines of the
 * extra text; in the file a CR ends each set, so Save folds the inner line ends into Chr(2).
 */
#include "prefswindow/HeaderSetRecord.h"

#include "http/CustomHeader.h"
#include "platform/io/SaveFile.h"
#include "prefs/PreferenceFolder.h"

namespace HeaderSetRecord {

std::string Field(std::string_view record, int n) {
  size_t start = 0;
  // Steps over n - 1 separators: n = 3 passes two and leaves start on the third field.
  for (int k = 1; k < n; ++k) {
    const size_t sep = record.find('\x01', start);
    if (sep == std::string_view::npos) return {};
    start = sep + 1;
  }
  const size_t end = record.find('\x01', start);
  return std::string(record.substr(start, end == std::string_view::npos ? end : end - start));
}

std::string Clean(std::string_view text, bool multiLine) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\x01' || c == '\x02') continue;
    if (c == '\r' || c == '\n') {
      // Takes the LF along with its CR; otherwise one typed line end would come out as two.
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      if (multiLine) out += "\r\n";
      continue;
    }
    out += c;
  }
  return out;
}

bool Save(std::vector<std::string>& sets) {
  if (sets.empty()) sets.emplace_back();
  sets[0] = std::string(myglobal::kDefaultHeaderSet);
  const pf::FolderItem found = prefs::PreferenceFolder::Find();
  // Tested before Ensure, which may create the folder or change its access bits.
  if (prefs::PreferenceFolder::IsLocked(found)) return false;
  pf::FolderItem folder = prefs::PreferenceFolder::Ensure();
  if (folder.IsNil()) return false;
  pf::SaveFile out(folder.Child(std::string(myglobal::kCustomHeaderFileName)), /*ownerOnly=*/true);
  if (!out.Open()) return false;
  out.SetDelimiter("\r");
  for (const std::string& set : sets) {
    std::string line;
    for (size_t i = 0; i < set.size(); ++i) {
      if (set[i] == '\r' && i + 1 < set.size() && set[i + 1] == '\n') {
        line += '\x02';
        ++i;
      } else if (set[i] != '\r' && set[i] != '\n') {
        line += set[i];
      }
    }
    out.WriteLine(line);
  }
  return out.Commit();
}

}  // namespace HeaderSetRecord
