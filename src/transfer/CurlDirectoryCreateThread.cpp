/*
 * Tests shellAlive before and after ApplyMode, because myShell is a bare pointer.
 */
#include "transfer/CurlDirectoryCreateThread.h"

#include "transfer/curlShell.h"

void CurlDirectoryCreateThread::Run() {
  if (shellAlive.expired() || !myShell) return;
  ApplyMode();
  if (shellAlive.expired()) return;
  myShell->FolderReady(shellRun, SaveFolder);
}
