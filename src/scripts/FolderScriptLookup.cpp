#include "scripts/FolderScriptLookup.h"

#include "platform/core/Thread.h"
#include "platform/text/Bytes.h"
#include "prefs/Pref.h"
#include "scripts/ScriptHeader.h"
#include "scripts/ScriptRunners.h"
#include "transfer/FolderLayout.h"

namespace FolderScriptLookup {

std::optional<std::string> Run(std::string_view name, std::string_view url) {
  const std::string wanted(name);
  const std::string inURL(url);
  // Copies, and the list size read afresh each pass: other tasks run while this one yields.
  for (size_t i = 0; i < myglobal::Pref.ScriptDLFolder.size(); ++i) {
    if (pf::TextEq(ScriptHeader::ScriptName(myglobal::Pref.ScriptDLFolder[i]), wanted)) {
      return myglobal::MG_ScriptDLFolder(inURL, static_cast<int32_t>(i));
    }
    // The layouts yield only inside folder tasks; the window's synchronous check runs through.
    if (pf::Thread::Current()) pf::Thread::Yield();
  }
  return std::nullopt;
}

void Install() {
  transfer::SetFolderScriptRunner(&Run);
}

}  // namespace FolderScriptLookup
