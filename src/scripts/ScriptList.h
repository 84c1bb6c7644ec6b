#pragma once

#include <string>
#include <vector>

// One row of a script list of the option panels: the URL-translation script's display name,
// description, option declaration and file name, as its folder lists it.
struct ScriptListRow {
  std::string name;
  std::string description;
  std::string spec;
  std::string file;
};

// The ".usc" files of "URLTranslation" (folders made when missing) in listing order; an
// entry that cannot be read as a file is passed over.
std::vector<ScriptListRow> ListURLTranslationScripts();
