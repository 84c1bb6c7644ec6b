/*
 * Runs one script from the preferences on a URL and hands back what it left in the host's output
 * field. Both functions take the same path: a new host gets the URL and the script text, runs, and
 * has its result copied out before MP_Initialize is called.
 */
#include "scripts/ScriptRunners.h"

#include "platform/text/Bytes.h"
#include "prefs/Pref.h"
#include "scripts/DLFolderScript.h"
#include "scripts/RefererScript.h"
#include "scripts/ScriptHeader.h"

namespace myglobal {

std::string MG_ScriptReferer(std::string_view url, std::string_view name) {
  RefererScript host;
  host.inURL = std::string(url);
  for (const std::string& text : Pref.ScriptReferer) {
    if (!pf::TextEq(ScriptHeader::ScriptName(text), name)) continue;
    if (!text.empty()) {
      host.Source = text;
      host.Run();
    }
    // The first match ends the search, even when its text is empty and nothing ran.
    break;
  }
  std::string result = host.outURL;
  host.MP_Initialize();
  return result;
}

std::string MG_ScriptDLFolder(std::string_view url, int32_t index) {
  DLFolderScript host;
  host.inURL = std::string(url);
  const std::vector<std::string>& scripts = Pref.ScriptDLFolder;
  // The callers pass an index they have just matched; a stale one runs nothing.
  if (index >= 0 && static_cast<size_t>(index) < scripts.size()) {
    const std::string& text = scripts[static_cast<size_t>(index)];
    if (!text.empty()) {
      host.Source = text;
      host.Run();
    }
  }
  std::string result = host.DFolder;
  host.MP_Initialize();
  return result;
}

}  // namespace myglobal
