/*
 * Walks the URL-translation folder once, reads each script file whole and turns its header into a
 * row, leaving out entries that fail on the way.
 */
#include "scripts/ScriptList.h"

#include <memory>

#include "platform/io/BinaryStream.h"
#include "platform/io/FolderItem.h"
#include "scripts/ScriptFolder.h"
#include "scripts/ScriptHeader.h"
#include "scripts/ScriptOptionDeclaration.h"

std::vector<ScriptListRow> ListURLTranslationScripts() {
  std::vector<ScriptListRow> rows;
  const pf::FolderItem folder = ScriptFolder::Ensure(ScriptFolder::kURLTranslation);
  if (folder.IsNil()) return rows;
  const int count = folder.Count();  // one snapshot that Item() indexes
  for (int i = 1; i <= count; ++i) {
    const pf::FolderItem entry = folder.Item(i);
    // A folder may also be named "x.usc", so the name alone does not decide.
    if (!ScriptHeader::IsScriptFileName(entry.Name()) || entry.Directory()) continue;
    std::unique_ptr<pf::BinaryStream> stream = pf::BinaryStream::Open(entry);
    if (!stream) continue;
    const std::string text = stream->ReadAll();
    // Checked after the read, so text cut short by an error gives no row.
    if (stream->LastErrorCode() != 0) continue;
    ScriptListing l = ReadScriptListing(text);
    rows.push_back({std::move(l.name), std::move(l.description), std::move(l.spec), entry.Name()});
  }
  return rows;
}
