#include "transfer/DirectoryCreateThread.h"

#include "transfer/DownloadSocket.h"

void DirectoryCreateThread::Run() {
  {
    const auto alive = socketAlive.lock();
    if (!alive || !*alive || !myDownloadSocket) return;
    if (myDownloadSocket->ResumeCheck)
      SaveFolder = f;  // the folder reached on the first pass
    else
      ApplyMode();
  }
  // The socket may have been reset or destroyed while the layout yielded.
  const auto alive = socketAlive.lock();
  if (!alive || !*alive || myDownloadSocket->DownloadDirectoryThread.get() != this) return;
  myDownloadSocket->MP_DownloadStart2(SaveFolder);
}
