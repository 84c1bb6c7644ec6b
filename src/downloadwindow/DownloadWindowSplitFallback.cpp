// A split that gets nowhere goes on over one connection.
#include <string>

#include "downloadwindow/DownloadWindow.h"
#include "transfer/SegmentFolder.h"

bool DownloadWindow::MP_SplitFallBack(int code) {
  if (!p_DownloadStartCheck || !p_SplitFallback.Take(code)) return false;
  const pf::FolderItem segments = MP_SegmentFolder();
  const std::string originalURL = p_OriginalURL;
  const pf::FolderItem folder = p_DownloadFolder;
  // Every segment transfer ends, and its file is closed, before the folder goes.
  MP_Stop();
  transfer::DropSegments(segments, {true, true, true, true, true});
  p_OriginalURL = originalURL;
  p_DownloadFolder = folder;
  MP_SigleDownloadStart(false, CheckBox2->Value());
  return true;
}
