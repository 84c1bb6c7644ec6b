#pragma once

#include <cstdint>
#include <memory>

#include "transfer/DCThread.h"

class curlShell;

// The curl shell's folder task: builds the item's folder layout, then hands the folder to its
// shell, which goes on from the event loop; a shell reset or destroyed meanwhile hears nothing.
class CurlDirectoryCreateThread : public DCThread {
 public:
  curlShell* myShell = nullptr;  // not owned
  uint64_t shellRun = 0;
  std::weak_ptr<void> shellAlive;

 protected:
  void Run() override;
  std::string ClassName() const override { return "CurlDirectoryCreateThread"; }
};
