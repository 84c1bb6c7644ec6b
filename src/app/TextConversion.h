#pragma once

#include <string>
#include <string_view>

#include "platform/text/TaggedText.h"

// Encoding helpers for text that crosses to or from other programs and the network. Our
// internal encoding is UTF-8, so text that a Japanese desktop encoding would hold elsewhere
// is UTF-8 here. None of them fails towards the caller: whatever goes wrong,
// the text comes back exactly as it was given.
namespace myglobal {

// Guesses the Japanese encoding of the bytes and converts them to UTF-8; unchanged (tag
// included) when there is no guess or the conversion would lose anything.
pf::TaggedText MG_textcon(const pf::TaggedText& text);
std::string MG_textcon(std::string_view bytes);

// The text converted from its own encoding to UTF-8; a text without an encoding is declared
// UTF-8 as it stands.
pf::TaggedText MG_textconUni(const pf::TaggedText& text);

// The same bytes declared in the named character set (no encoding when the name is unknown).
pf::TaggedText MG_textconInternet(std::string_view bytes, std::string_view charsetName);

// The character-set name a page or header declares after "charset=" (letter case of the
// word ignored): up to a quote, an apostrophe, ">" or CR (a quoted name also ends at a
// space), at most 1000 bytes; "" when the word is absent.
std::string MG_CharSet(std::string_view text);

}  // namespace myglobal
