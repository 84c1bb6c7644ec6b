#pragma once

#include <string>

#include "platform/core/Thread.h"
#include "platform/io/FolderItem.h"
#include "transfer/FolderLayout.h"

// Base of the folder tasks: a cooperative thread that builds a download's folder layout once
// the server has answered, then hands the folder reached back to its transfer object (the
// subclass's Run). The strategies yield between levels.
class DCThread : public pf::Thread {
 public:
  pf::FolderItem f;  // the starting folder
  std::string inURL;
  int myDirectory = 0;  // the folder-creation mode
  std::string ScriptSelDLFolder;
  std::string CRLF;

 protected:
  pf::FolderItem SaveFolder;

  // SaveFolder := f, then the mode's strategies. A run-time error ends the layout at the
  // folder reached.
  void ApplyMode();

  void MP_Directory1Up() { Strategy(&transfer::FolderLayout::MP_Directory1Up); }
  void MP_DirectoryAll() { Strategy(&transfer::FolderLayout::MP_DirectoryAll); }
  void MP_DirectoryDay() { Strategy(&transfer::FolderLayout::MP_DirectoryDay); }
  void MP_DirectoryRand1Up() { Strategy(&transfer::FolderLayout::MP_DirectoryRand1Up); }
  void MP_DirectoryRoot() { Strategy(&transfer::FolderLayout::MP_DirectoryRoot); }
  static std::string MP_zeroset(int n) { return transfer::FolderLayout::MP_zeroset(n); }

 private:
  transfer::FolderLayout Layout();
  void Strategy(void (transfer::FolderLayout::*step)());
};
