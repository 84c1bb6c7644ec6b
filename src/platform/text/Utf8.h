#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Character-level functions for UTF-8 text, for scripts and windows. A character is one
// UTF-8 sequence; a byte that starts no valid sequence counts as one character of its own,
// so every function is total on arbitrary bytes and slices never split a valid sequence.
namespace pf {

bool IsValidUtf8(std::string_view s);
// No byte of 0x80 or above: the text reads the same as ASCII and as UTF-8.
bool IsAscii(std::string_view s);

int64_t Len(std::string_view s);
std::string Left(std::string_view s, int64_t n);
std::string Right(std::string_view s, int64_t n);
std::string Mid(std::string_view s, int64_t start);  // start counts characters from 1
std::string Mid(std::string_view s, int64_t start, int64_t n);

// The UTF-8 form of a code point; invalid code points (surrogates, > U+10FFFF, < 0) give
// U+FFFD.
std::string Chr(int64_t codePoint);
// The code point of the first character, 0 for the empty text; a byte that starts no valid
// sequence gives its byte value.
int64_t Asc(std::string_view s);

// Byte length of the character starting at s[0] (1 for an invalid lead byte, 0 when empty).
size_t Utf8CharLength(std::string_view s);

}  // namespace pf
