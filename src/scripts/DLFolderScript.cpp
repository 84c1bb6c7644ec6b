/*
 * Serves a folder script's input and print calls: the caller sets inURL, the run reads it through
 * Event_Input, and the folder name ends up in DFolder.
 */
#include "scripts/DLFolderScript.h"

#include "app/LogModule.h"
#include "platform/core/Date.h"
#include "platform/text/Bytes.h"

void DLFolderScript::MP_Initialize() {
  // Clears inURL too, so it must run before the URL is set.
  inURL.clear();
  DFolder.clear();
}

void DLFolderScript::Event_CompilerError(int32_t line, int32_t errorNumber,
                                         const std::string& message) {
  LogModule::MG_ErrorLogPrint("Script Compiler Error - Line No." + std::to_string(line) +
                              ":   DLFolder ErrorNo:" + std::to_string(errorNumber) + "," +
                              message);
}

void DLFolderScript::Event_Print(const std::string& text) {
  DFolder = pf::ReplaceAllB(text, ":", "_");
}

std::string DLFolderScript::Event_Input(const std::string& prompt) {
  if (prompt == "GetURL") return inURL;
  if (prompt == "GetDate") return MP_Date();
  return {};
}

std::string DLFolderScript::MP_Date() const {
  const pf::Date today;
  return MP_zeroset(today.Year()) + MP_zeroset(today.Month()) + MP_zeroset(today.Day());
}

// One-digit numbers get a leading zero: 7 gives "07", while 12 stays "12".
std::string DLFolderScript::MP_zeroset(int n) {
  std::string digits = std::to_string(n);
  return digits.size() == 1 ? "0" + digits : digits;
}
