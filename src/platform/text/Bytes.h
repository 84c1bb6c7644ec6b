#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Byte strings: std::string holding bytes (UTF-8 unless the caller knows otherwise).
// Positions count from 1; slices clamp to the text; searches are exact byte searches
// unless the name says the letter case is ignored (ASCII letters only, never Unicode
// look-alikes, so byte lengths never change).
namespace pf {

int64_t LenB(std::string_view s);
// The first / last n bytes; n <= 0 gives the empty text, n past the end the whole text.
std::string LeftB(std::string_view s, int64_t n);
std::string RightB(std::string_view s, int64_t n);
// From byte position start (1-based) to the end, or n bytes of it. A start below 1 counts
// as 1; a start past the end gives the empty text.
std::string MidB(std::string_view s, int64_t start);
std::string MidB(std::string_view s, int64_t start, int64_t n);

// Position (1-based) of the first exact occurrence of find at or after start, 0 when
// absent. An empty find is found at start when start lies inside the text or right after it.
int64_t InStrB(std::string_view s, std::string_view find);
int64_t InStrB(int64_t start, std::string_view s, std::string_view find);
// The same with ASCII letter case ignored.
int64_t InStr(std::string_view s, std::string_view find);
int64_t InStr(int64_t start, std::string_view s, std::string_view find);

// The system's "=": equal ignoring ASCII letter case. BytesEq is the exact form.
bool TextEq(std::string_view a, std::string_view b);
bool BytesEq(std::string_view a, std::string_view b);
bool StartsWithText(std::string_view s, std::string_view prefix);  // case ignored
bool EndsWithText(std::string_view s, std::string_view suffix);    // case ignored

// ASCII letters only; every other byte (UTF-8 sequences included) stays.
std::string Uppercase(std::string_view s);
std::string Lowercase(std::string_view s);

// White space off the ends: ASCII blanks and controls 9 to 13, NUL, and the UTF-8
// no-break space (U+00A0) and ideographic space (U+3000).
std::string Trim(std::string_view s);
std::string LTrim(std::string_view s);
std::string RTrim(std::string_view s);

// Replace the first / every occurrence. The B forms match bytes exactly; the others ignore
// ASCII letter case. An empty find changes nothing. ReplaceAll scans left to right without
// overlap and never rescans replaced text.
std::string ReplaceB(std::string_view s, std::string_view find, std::string_view with);
std::string ReplaceAllB(std::string_view s, std::string_view find, std::string_view with);
std::string Replace(std::string_view s, std::string_view find, std::string_view with);
std::string ReplaceAll(std::string_view s, std::string_view find, std::string_view with);

// One byte of value code (0 to 255; other values wrap modulo 256).
std::string ChrB(int code);
// The value of the first byte, 0 for the empty text.
int AscB(std::string_view s);

}  // namespace pf
