#pragma once

#include <optional>
#include <string>
#include <string_view>

// The script layout of the download folder: finds the loaded download-folder script that a
// layout names and runs it. It is the folder layouts' script runner (Install).
namespace FolderScriptLookup {

// Runs the first script of myglobal::Pref.ScriptDLFolder whose name equals `name`, letter
// case ignored, on `url` and gives its folder text; nullopt when no script has that name.
// Inside a cooperative thread it yields after each script that does not match.
std::optional<std::string> Run(std::string_view name, std::string_view url);

// Makes Run the runner of transfer::FolderLayout's script mode.
void Install();

}  // namespace FolderScriptLookup
