/*
 * Connects a running script with its host's fields and the error log: prints go to outS, input
 * comes from inURL, and compiler and runtime errors become one log line each.
 */
#include "scripts/URLTranslationScript.h"

#include "app/LogModule.h"

void URLTranslationScript::Event_Print(const std::string& text) {
  outS = text;
}

void URLTranslationScript::Event_CompilerError(int32_t line, int32_t errorNumber,
                                               const std::string& message) {
  LogModule::MG_ErrorLogPrint("Script Compiler Error - Line No." + std::to_string(line) +
                              " :   URLTranslationScript ErrorNo:" + std::to_string(errorNumber) +
                              "," + message);
}

std::string URLTranslationScript::Event_Input(const std::string& prompt) {
  // The prompt must match exactly; "geturl" gets an empty answer.
  return prompt == "GetURL" ? inURL : std::string();
}

// The words are those of the compiler lines, which is what users grep their logs for.
void URLTranslationScript::Event_RuntimeError(int32_t line, const pf::ScriptRuntimeError&) {
  // Only the ending "RuntimeError" tells this line from a compiler error; the error object's
  // details are not logged.
  LogModule::MG_ErrorLogPrint("Script Compiler Error - Line No." + std::to_string(line) +
                              " :   URLTranslationScript RuntimeError");
}
