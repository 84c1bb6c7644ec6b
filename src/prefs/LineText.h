#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace prefs {

// The line end our writers use. Settings files of earlier versions end their lines with CR, so
// writing CR keeps such a file byte for byte when it is read and saved again.
inline constexpr std::string_view kLineEnd = "\r";

// Splits text into lines ended by CR, LF or CR LF (each counts as one line end). A last line
// without a line end is kept; a line end at the very end adds no empty line. A UTF-8
// byte-order mark at the start is skipped.
std::vector<std::string> SplitLines(std::string_view text);

// The value without CR and LF bytes, so that it stays on the one line it is written to.
std::string OneLine(std::string_view value);

// The decimal number at the start of text (after blanks), 0 when there is none.
double LeadingNumber(std::string_view text);

// LeadingNumber truncated toward zero and held inside the Int32 range.
int32_t LeadingInt32(std::string_view text);

}  // namespace prefs
