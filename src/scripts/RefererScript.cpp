/*
 * Feeds a script its URL and catches its answer: inURL goes out through Event_Input, and
 * Event_Print overwrites outURL.
 */
#include "scripts/RefererScript.h"

#include "app/LogModule.h"

void RefererScript::MP_Initialize() {
  // Clears inURL as well, so the URL has to be set after this call.
  inURL.clear();
  outURL.clear();
}

void RefererScript::Event_CompilerError(int32_t line, int32_t errorNumber,
                                        const std::string& message) {
  LogModule::MG_ErrorLogPrint("Script Compiler Error - Line No." + std::to_string(line) +
                              ":   RefererScript ErrorNo:" + std::to_string(errorNumber) + "," +
                              message);
}

void RefererScript::Event_Print(const std::string& text) {
  outURL = text;
}

std::string RefererScript::Event_Input(const std::string& prompt) {
  return prompt == "GetURL" ? inURL : std::string();
}
