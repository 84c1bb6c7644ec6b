#pragma once

#include <string_view>

#include "platform/io/FolderItem.h"

// The folder "Script" and its sub-folders, one per kind of script: beside the application when
// it exists there and is writable, else $XDG_DATA_HOME/Quorvin/Script.
class ScriptFolder {
 public:
  static constexpr std::string_view kName = "Script";
  static constexpr std::string_view kRegistration = "DLRegist";
  static constexpr std::string_view kDownloadFolder = "DLFolder";
  static constexpr std::string_view kReferer = "Referer";
  static constexpr std::string_view kURLTranslation = "URLTranslation";

  // The "Script" folder that applies now; not created here.
  static pf::FolderItem Find();
  // The kind's sub-folder, "Script" and the sub-folder created when missing. Nil when either
  // cannot be made.
  static pf::FolderItem Ensure(std::string_view kind);

  // Tests put the application folder elsewhere; a nil folder restores the executable's.
  static void SetApplicationFolder(pf::FolderItem folder);
};
