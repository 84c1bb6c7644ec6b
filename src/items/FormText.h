#pragma once

#include <string>
#include <string_view>

// The text helpers shared by the item settings sheet and the form window.
namespace FormText {

// The value after the first `key` in `text` (byte-exact): quoted, up to the next double
// quote or ">"; unquoted, up to a blank, a double quote or ">". At most 1000 bytes of value.
std::string MP_HTMLsep(std::string_view text, std::string_view key);

// Every complete "<!-- ... -->" cut out, left to right; an unclosed "<!--" stays.
std::string RemoveComments(std::string_view text);

// The tag and attribute names the form window searches for, in lower case wherever they
// stand in their surroundings (" Action" -> " action", "<Input " -> "<input ", ...).
std::string Normalise(std::string_view text);

}  // namespace FormText
