#pragma once

#include <string>
#include <string_view>
#include <vector>

// The option declaration of a URL-translation script: items separated by ";", each
// "kind slot : x,y : w,h : text : flag : help". Only a declaration holding a ";" declares
// anything; a slot above 4 ends it.
struct ScriptOptionItem {
  char kind = 0;  // 'P' popup, 'S' label, 'C' check box, 'T' text field (upper case)
  int slot = 0;
  int x = 0, y = 0, w = 0, h = 0;
  std::string text, flag, help;
};

std::vector<ScriptOptionItem> ParseScriptOptionSpec(std::string_view spec);

// A popup's rows: its text split at ",", empty rows kept, so there is always one.
std::vector<std::string> ScriptOptionPopupRows(std::string_view text);

// A check box's caption and default: the part before the first "," ticked when not empty,
// otherwise the part between the first and the second "," unticked.
struct ScriptOptionCheck {
  std::string caption;
  bool ticked = false;
};
ScriptOptionCheck ScriptOptionCheckDefault(std::string_view text);

// The header of a URL-translation script file as the script list shows it.
struct ScriptListing {
  std::string name;         // field 2 of line 1 at ";"
  std::string description;  // line 2 less its first byte
  std::string spec;         // the first "'//'" line of the comment run from line 3, from byte 5
};

ScriptListing ReadScriptListing(std::string_view fileText);
