#pragma once

#include "transfer/FolderLayout.h"

// The folder-creation strategies for synchronous use by the download window: SaveFolder holds
// the starting folder on entry and the folder reached on return.
class DirCreateClass : public transfer::FolderLayout {};
