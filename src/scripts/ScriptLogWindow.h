#pragma once

#include <functional>
#include <string>

// The log window's free-text page as script debug output reaches it (LogWindow.MP_print:
// the text and a CR appended to that page). The log window installs its printer; until one
// is installed the text goes nowhere.
namespace ScriptLogWindow {

using Printer = std::function<void(const std::string& text)>;

// An empty printer removes the current one.
void SetPrinter(Printer printer);
void MP_print(const std::string& text);

}  // namespace ScriptLogWindow
