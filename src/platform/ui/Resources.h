#pragma once

#include <string>

namespace pf {

// The path of the bundled resource `name` (a picture, "endbeep.wav"), "" when absent.
// Looked up in each of StandardFolder::ResourceFolders() in turn.
std::string ResourcePath(const std::string& name);

}  // namespace pf
