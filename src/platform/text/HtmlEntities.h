#pragma once

#include <string>
#include <string_view>

namespace pf {

// Decodes HTML character references into UTF-8: the named entities of HTML 4 (and
// "&apos;"), decimal "&#NNN;" and hexadecimal "&#xHH;" references. References need their
// ";". Numbers 128 to 159 are read as Windows-1252, as browsers do; zero, surrogates and
// numbers past U+10FFFF give U+FFFD. Unknown or malformed references stay as they are.
std::string DecodingFromHTMLMBS(std::string_view text);

}  // namespace pf
