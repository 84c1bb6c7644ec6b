#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The few byte-string functions the engine needs. Letter case is ASCII only, as everywhere in
// the system; characters are UTF-8 sequences (a stray byte counts as one character).
namespace pf::script {

inline char AsciiLower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + ('a' - 'A')) : c;
}
inline char AsciiUpper(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - ('a' - 'A')) : c;
}

std::string Lowercase(std::string_view s);
std::string Uppercase(std::string_view s);
bool EqualsIgnoreCase(std::string_view a, std::string_view b);
int CompareIgnoreCase(std::string_view a, std::string_view b);
int CompareBytes(std::string_view a, std::string_view b);

// Byte offset of the first match at or after from, or npos. An empty needle never matches.
size_t FindText(std::string_view hay, std::string_view needle, size_t from, bool ignoreCase);

// nullopt when the result would be longer than maxBytes.
std::optional<std::string> ReplaceText(std::string_view s, std::string_view find,
                                       std::string_view with, bool ignoreCase, bool all,
                                       size_t maxBytes);

size_t Utf8Count(std::string_view s);
// Byte offset just after the first chars characters (s.size() when it has fewer).
size_t Utf8Offset(std::string_view s, size_t chars);
// Number of characters in the first bytes bytes.
size_t Utf8CountTo(std::string_view s, size_t bytes);
size_t Utf8SequenceLength(unsigned char lead);
std::string EncodeUtf8(uint32_t codePoint);
// Code point of the first character; a byte that starts no valid sequence gives its value.
uint32_t DecodeFirstUtf8(std::string_view s);

bool IsBlank(char c);
std::string_view TrimLeft(std::string_view s);
std::string_view TrimRight(std::string_view s);

}  // namespace pf::script
