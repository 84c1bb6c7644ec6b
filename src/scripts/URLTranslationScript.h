#pragma once

#include <cstdint>
#include <string>

#include "platform/script/Script.h"

// Runs one stage of a URL-translation script: answers "GetURL" with inURL (the fetched
// page's URL in page stages) and keeps the last printed text in outS.
class URLTranslationScript : public pf::Script {
 public:
  std::string outS;
  std::string inURL;

 protected:
  void Event_Print(const std::string& text) override;
  void Event_CompilerError(int32_t line, int32_t errorNumber, const std::string& message) override;
  std::string Event_Input(const std::string& prompt) override;
  void Event_RuntimeError(int32_t line, const pf::ScriptRuntimeError& error) override;
};
