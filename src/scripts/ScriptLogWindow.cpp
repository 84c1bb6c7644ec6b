/*
 * Passes each text to one replaceable printer shared by the whole process.
 */
#include "scripts/ScriptLogWindow.h"

namespace {

ScriptLogWindow::Printer& CurrentPrinter() {
  // Built on first use, so static initialisation order does not matter.
  static ScriptLogWindow::Printer printer;
  return printer;
}

}  // namespace

namespace ScriptLogWindow {

void SetPrinter(Printer printer) {
  CurrentPrinter() = std::move(printer);
}

void MP_print(const std::string& text) {
  if (const Printer& printer = CurrentPrinter()) printer(text);
}

}  // namespace ScriptLogWindow
