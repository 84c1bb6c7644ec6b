// Operations of the download window whose behaviour is not built yet. Each does nothing
// and returns the neutral value (false, an empty text, no folder). A file that builds a
// concern takes its definitions out of here.

#include "downloadwindow/DownloadWindow.h"

// ---- Queue & transfer control ----------------------------------------------------------------

// ---- Behaviour -------------------------------------------------------------------------------

