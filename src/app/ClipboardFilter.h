#pragma once

#include <string>
#include <string_view>

namespace myglobal {

// The clipboard text's first line (up to the first CR or LF), trimmed, passed through the filter
// set Pref.ClipboardFilterIndex: the URL to take, or "" when the set rejects it.
std::string MG_ClipboardFilter(std::string_view clipboardText);

}  // namespace myglobal
