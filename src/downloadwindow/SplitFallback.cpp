#include "downloadwindow/SplitFallback.h"

#include <string>

#include "transfer/DownloadErrorCode.h"

bool SplitFallback::Take(int code) {
  if (taken_ || code != transfer::ToInt(transfer::DownloadErrorCode::SocketError)) return false;
  taken_ = true;
  return true;
}

void SplitFallback::DropSegmentFolder(const pf::FolderItem& folder) {
  if (folder.IsNil() || folder.IsLink() || !folder.Directory()) return;
  for (int k = 0; k < 5; ++k) {
    const pf::FolderItem part = folder.Child("segment" + std::to_string(k));
    if (!part.IsNil() && !part.IsLink() && part.Exists() && !part.Directory()) part.Delete();
  }
  folder.Delete();
}
