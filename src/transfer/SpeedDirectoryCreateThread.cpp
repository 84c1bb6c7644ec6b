#include "transfer/SpeedDirectoryCreateThread.h"

#include "transfer/SpeedDownloadSocket.h"

void SpeedDirectoryCreateThread::Run() {
  ApplyMode();
  const auto alive = socketAlive.lock();
  if (!alive || !*alive || !myDownloadSocket) return;
  // Late: the socket was reset (stop, time-out) or started a new task since.
  if (myDownloadSocket->DownloadDirectoryThread.get() != this) return;
  myDownloadSocket->DownloadFolder = SaveFolder;
  myDownloadSocket->MP_DownloadStart2(SaveFolder);
}
