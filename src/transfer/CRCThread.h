#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/core/Thread.h"
#include "platform/io/FolderItem.h"

namespace transfer {

class FileCheck;

// Computes the CRC-32 or MD5 of one file for its FileCheck, reading it in large blocks with a
// running value and yielding every few milliseconds, so that windows and sockets go on.
class CRCThread : public pf::Thread {
 public:
  enum Select { kCRC32 = 1, kMD5 = 2 };

  // The verifier to answer; cleared by the verifier when it abandons the job.
  FileCheck* p_FileCheck = nullptr;
  int p_CheckSelect = 0;
  pf::FolderItem p_File;

  // The upper-case hash text of a file, yielding as the worker does when called inside a
  // cooperative thread; nullopt when the file cannot be read or `abandoned` answers true
  // between two blocks.
  static std::optional<std::string> Compute(const pf::FolderItem& file, int select,
                                            const std::function<bool()>& abandoned = {});

  // A text of one byte gets a leading "0".
  static std::string MP_zeroset(const std::string& text);

 protected:
  void Run() override;
  std::string ClassName() const override { return "CRCThread"; }
};

}  // namespace transfer
