#pragma once

#include <cstdint>
#include <string>

#include "platform/script/Script.h"

// Runs one referer script: answers "GetURL" with inURL and keeps the last printed text.
class RefererScript : public pf::Script {
 public:
  std::string inURL;
  std::string outURL;

  void MP_Initialize();

 protected:
  void Event_CompilerError(int32_t line, int32_t errorNumber, const std::string& message) override;
  void Event_Print(const std::string& text) override;
  std::string Event_Input(const std::string& prompt) override;
};
