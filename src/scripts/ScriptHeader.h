#pragma once

#include <string>
#include <string_view>

// The first lines of a script text, which name and describe the script, and the rule that
// tells a script file by its name. The loaders keep the header in the text; listers and
// runners read it from there.
namespace ScriptHeader {

// The name ends in ".usc", letter case ignored ("a.USC" is one, "a.usc.txt" is not).
bool IsScriptFileName(std::string_view fileName);

// Registration, download-folder and referer scripts: the text before the first ";" (the
// whole text without one), less its first byte, the comment mark.
std::string ScriptName(std::string_view text);

// URL-translation scripts: the second ";"-field of line 1.
std::string DisplayName(std::string_view text);
// Line 2 less its first byte.
std::string Description(std::string_view text);
// From the fifth byte on, the first header line that begins with "'//'"; the header is
// lines 1 and 2 and the "'" lines that follow them. "" when there is none.
std::string OptionSpec(std::string_view text);

}  // namespace ScriptHeader
