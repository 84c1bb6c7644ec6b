/*
 * Both calls share one flag, so whichever succeeds first makes the other return false until Reset.
 */
#include "downloadwindow/SplitFallback.h"

#include "transfer/DownloadErrorCode.h"

bool SplitFallback::Take(int code) {
  if (taken_ || code != transfer::ToInt(transfer::DownloadErrorCode::SocketError)) return false;
  taken_ = true;
  return true;
}

bool SplitFallback::TakeUnsplittable() {
  if (taken_) return false;
  taken_ = true;
  return true;
}
