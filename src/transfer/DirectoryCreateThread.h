#pragma once

#include <memory>

#include "transfer/DCThread.h"

class DownloadSocket;

// The single download's folder task: builds the layout (skipped on a resume, which reuses the
// folder reached before) and hands the folder to its socket, unless the socket has been reset
// or destroyed meanwhile.
class DirectoryCreateThread : public DCThread {
 public:
  DownloadSocket* myDownloadSocket = nullptr;  // not owned
  std::weak_ptr<bool> socketAlive;

 protected:
  void Run() override;
  std::string ClassName() const override { return "DirectoryCreateThread"; }
};
