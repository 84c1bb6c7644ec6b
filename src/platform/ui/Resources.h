#pragma once

#include <string>

namespace pf {

// The path of the bundled resource `name` (a picture, "endbeep.wav"), "" when absent.
// Looked up in $QUORVIN_RESOURCES, then "resources" beside the executable and one level up,
// then the source tree's resources folder.
std::string ResourcePath(const std::string& name);

}  // namespace pf
