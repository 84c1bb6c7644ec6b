#pragma once

#include <memory>

#include "transfer/DCThread.h"

class SpeedDownloadSocket;

// The segment socket's folder task: builds the item's sub-folder layout, then hands the
// folder reached back to the socket that started it. A task whose socket has been reset or
// started again meanwhile hands nothing over.
class SpeedDirectoryCreateThread : public DCThread {
 public:
  SpeedDownloadSocket* myDownloadSocket = nullptr;
  std::weak_ptr<bool> socketAlive;

 protected:
  void Run() override;
  std::string ClassName() const override { return "SpeedDirectoryCreateThread"; }
};
