/*
 * Keeps script option values in a line-based file in the preference folder and merges one window's
 * edits into what is on disk. Write puts out a key, a value and an empty line for an entry, and
 * ReadInto counts lines in threes to get them back. WriteOver joins the two: it reads into a fresh
 * dictionary, lays the window's entries over it and adopts the result only after Write has
 * succeeded.
 */
#include "scripts/ScriptOptionFile.h"

#include <memory>

#include "platform/io/FolderItem.h"
#include "platform/io/SaveFile.h"
#include "platform/io/TextInputStream.h"
#include "prefs/LineText.h"
#include "prefs/PreferenceFolder.h"

namespace ScriptOptionFile {

std::string Key(std::string_view scriptFile, char kind, int slot) {
  std::string key(scriptFile);
  key += kind;
  // Gives one digit only for slots 0 to 9; "a.usc", 'P' and 3 make "a.uscP3".
  key += static_cast<char>('0' + slot);
  return key;
}

std::string StoredValue(std::string_view value) {
  return prefs::OneLine(value);
}

void ReadInto(Options& options) {
  const pf::FolderItem folder = prefs::PreferenceFolder::Ensure();
  if (folder.IsNil()) return;
  const pf::FolderItem file = folder.Child(kFileName);
  if (!file.Exists()) return;
  std::unique_ptr<pf::TextInputStream> stream = pf::TextInputStream::Open(file);
  if (!stream) return;
  std::string key;
  std::string value;
  int counter = 0;
  // Records are taken strictly by position, three lines each; the third is not looked at.
  while (!stream->Eof()) {
    std::string line = stream->ReadLine();
    if (stream->LastErrorCode() != 0) break;
    ++counter;
    if (counter == 1) {
      key = std::move(line);
    } else if (counter == 2) {
      value = std::move(line);
    } else {
      options.Value(key, value);
      key.clear();
      counter = 0;
    }
  }
}

bool Write(const Options& options) {
  const pf::FolderItem folder = prefs::PreferenceFolder::Ensure();
  if (folder.IsNil()) return false;
  pf::SaveFile out(folder.Child(kFileName), /*ownerOnly=*/true);
  if (!out.Open()) return false;
  out.SetDelimiter(std::string(prefs::kLineEnd));
  for (int i = 0; i < static_cast<int>(options.Count()); ++i) {
    if (!out.WriteLine(prefs::OneLine(options.Key(i))) ||
        !out.WriteLine(prefs::OneLine(options.Value(i))) || !out.WriteLine("")) {
      return false;
    }
  }
  return out.Commit();
}

bool WriteOver(Options& options, Edits& edits) {
  Options merged;
  ReadInto(merged);
  for (int i = 0; i < static_cast<int>(options.Count()); ++i) {
    const std::string& key = options.Key(i);
    const std::string folded = pf::FoldAsciiCase(key);
    // A shown entry only fills a gap: if the file holds "1" and the window shows "0", "1" stays.
    // An entry in neither set is not carried over, so the file decides whether it survives.
    if (edits.edited.count(folded) != 0 ||
        (edits.shown.count(folded) != 0 && !merged.HasKey(key))) {
      merged.Value(key, options.Value(i));
    }
  }
  if (!Write(merged)) return false;
  options = std::move(merged);
  edits = Edits();
  return true;
}

}  // namespace ScriptOptionFile
