#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Letter sequences: texts read as numbers in base 26 with "a" as the digit zero ("ba" follows
// "z"), for the letter form of a sequence range such as [a-f].
namespace RomanRenban {

// Letter values from 2^53 on are no longer exact in a Double; callers refuse such ranges.
inline constexpr double kLargestExactValue = 9007199254740992.0;

// Appends prefix + letters + suffix for every value from start's letter value up to end's, in
// increasing order, after the entries already in the list. With pad, each value is filled
// with leading "a" to the byte length of end (at most twelve of them). A start above the end
// appends nothing. Values are counted in 64 bits, so the loop always ends; the range's size is
// the caller's to bound.
void MG_RomaRenban(std::vector<std::string>& list, std::string_view start, std::string_view end,
                   std::string_view prefix, std::string_view suffix, bool pad);

// The letter value of a text: one digit per byte, the first the most significant; letters in
// either case give 0 to 25, every other byte 0.
double MP_KanaToSuji(std::string_view text);
// The value in lower-case letters, without leading "a" (0 gives "a", 26 gives "ba").
std::string MP_SujiToKana(double value);

// Letter to radix-26 digit character ("a".."j" -> "0".."9", "k".."z" -> "a".."p"), else "".
std::string MP_ABCTo26n(std::string_view letter);
// The inverse, else "".
std::string MP_26nToABC(std::string_view digit);
// Radix-26 digit character to its value 0..25; any other text 0.
int32_t MP_26nHenkan(std::string_view digit);
// Digit value 0..25 to its radix-26 digit character, else "".
std::string MP_26nHenkan2(int32_t value);

}  // namespace RomanRenban
