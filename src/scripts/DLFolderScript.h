#pragma once

#include <cstdint>
#include <string>

#include "platform/script/Script.h"

// Runs one download-folder script: answers "GetURL" with inURL and "GetDate" with today as
// YYYYMMDD, and keeps the last printed text with every ":" made "_".
class DLFolderScript : public pf::Script {
 public:
  std::string inURL;
  std::string DFolder;

  void MP_Initialize();

 protected:
  void Event_CompilerError(int32_t line, int32_t errorNumber, const std::string& message) override;
  void Event_Print(const std::string& text) override;
  std::string Event_Input(const std::string& prompt) override;
  std::string MP_Date() const;
  static std::string MP_zeroset(int n);
};
