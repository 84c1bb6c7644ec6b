#pragma once

#include <functional>
#include <string>
#include <vector>

namespace pf {

// The clipboard's text ("" when it holds none).
std::string ClipboardText();
void SetClipboardText(const std::string& text);
bool ClipboardHasText();

// Modifier keys, read when asked. Command is Ctrl and Option is Alt on this desktop; the
// Mac's Control key is Ctrl too.
bool ShiftKey();
bool OptionKey();
bool CommandKey();
bool ControlKey();

// Fixes the modifier state for a test while it lives.
class KeyboardOverride {
 public:
  KeyboardOverride(bool shift, bool option, bool command);
  ~KeyboardOverride();
  KeyboardOverride(const KeyboardOverride&) = delete;
  KeyboardOverride& operator=(const KeyboardOverride&) = delete;
};

// Hands an http, https or ftp URL to the first of `browsers` (program names) that is
// installed, else to the desktop's opener (xdg-open); anything else is refused (false).
bool ShowURL(const std::string& url, const std::vector<std::string>& browsers = {});

// Starts `program` with `args` (an argument vector, never a shell); false when it could not
// start, also when no such program is installed.
bool Launch(const std::string& program, const std::vector<std::string>& args = {});
// Opens a file or folder with the desktop's application for it (xdg-open).
bool LaunchFile(const std::string& path);

// Tests replace what leaves the process: the URL opener and the program starter.
using UrlOpener = std::function<bool(const std::string& url)>;
using ProgramStarter =
    std::function<bool(const std::string& program, const std::vector<std::string>& args)>;
UrlOpener SetUrlOpener(UrlOpener opener);
ProgramStarter SetProgramStarter(ProgramStarter starter);

// Gestalt: answers "sysv" with a version that passes the start-up check (0x1040). A test
// can make it fail (false) or answer another value.
bool Gestalt(const std::string& selector, int& result);
void SetGestaltAnswer(bool ok, int value);
void ResetGestalt();

// A short beep.
void Beep();

}  // namespace pf
