#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace pf {

// Decodes HTML character references into UTF-8: the named entities of HTML 4 (and
// "&apos;"), decimal "&#NNN;" and hexadecimal "&#xHH;" references. References need their
// ";". Numbers 128 to 159 are read as Windows-1252, as browsers do; zero, surrogates and
// numbers past U+10FFFF give U+FFFD. Unknown or malformed references stay as they are.
//
// Entities are short: after each "&" at most kLongestReference bytes are looked at for the
// ";", so a page full of "&" without one is decoded in linear time. `lookedAhead`, when
// given, receives the bytes examined after the "&"s in all (what the bound limits).
inline constexpr size_t kLongestReference = 32;
std::string DecodingFromHTMLMBS(std::string_view text, size_t* lookedAhead = nullptr);

}  // namespace pf
