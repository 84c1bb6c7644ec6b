#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/io/FolderItem.h"

namespace transfer {

// Runs a download-folder script: the script's name and the item's URL give its result text
// (nullopt when no loaded script has that name). Installed by the script engine.
using FolderScriptRunner =
    std::function<std::optional<std::string>(std::string_view name, std::string_view url)>;
FolderScriptRunner SetFolderScriptRunner(FolderScriptRunner runner);

// The folder-creation strategies: each moves SaveFolder down one or more levels named after
// the URL, today's date or a script's result, creating missing folders. Every level name is
// made one safe path component, so a layout never leaves its starting folder; a name with
// nothing usable left is skipped. A level that cannot be obtained, or that is a symbolic
// link, ends the layout there.
class FolderLayout {
 public:
  pf::FolderItem SaveFolder;
  std::string inURL;
  std::string ScriptSelDLFolder;
  std::function<void()> YieldHook;  // between levels, so cooperative tasks interleave

  void MP_DirectoryAll();
  void MP_Directory1Up();
  void MP_DirectoryRoot();
  void MP_DirectoryRand1Up();
  void MP_DirectoryDay();
  void MP_ScriptDirectory(std::string_view result);
  static std::string MP_zeroset(int n);

  // The rule every user follows: 0 nothing, 1 to 9 the table's strategies, else the script
  // named ScriptSelDLFolder. SaveFolder must hold the starting folder.
  void Apply(int mode);

 private:
  struct Location;
  Location Fields() const;
  bool Descend(std::string_view name);
  void Yield() {
    if (YieldHook) YieldHook();
  }
};

}  // namespace transfer
