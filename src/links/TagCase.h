#pragma once

#include <string>
#include <string_view>

namespace links {

class YieldSlice;

// Rewrites, in place, every form of `lower` (an ASCII text in lower case) whose letters differ
// only in ASCII letter case into `lower` itself, left to right without overlap. Only ASCII
// letters are folded, so every other byte (UTF-8, Shift_JIS, the long s, the Kelvin sign)
// stays where it is and the text keeps its length. With a slice, long texts are done in
// blocks with a yield point after each.
void LowerEvery(std::string& text, std::string_view lower, YieldSlice* slice = nullptr);

// Every single quote in place made a double quote, with the same yield points.
void DoubleQuotes(std::string& text, YieldSlice* slice = nullptr);

}  // namespace links
