#pragma once

#include <string>
#include <string_view>

// Request and answer texts as the debug log may show them.
namespace DebugText {

// The text with the value of every Authorization, Proxy-Authorization, Cookie and Set-Cookie
// line replaced by "********" (names in any letter case), and every URL without its
// user:password@.
std::string MaskSecrets(std::string_view text);

}  // namespace DebugText
