#pragma once

#include <string>
#include <string_view>

namespace HTMLTAGmodule {

// Page text for scripts: LF, CR and TAB removed, then (ASCII letter case ignored) every
// head block, script block, comment and tag, every blank and every ideographic space
// (U+3000). Character references stay as they are.
std::string MG_HTMLtoTEXT2(std::string_view html);

}  // namespace HTMLTAGmodule
