/*
 * Splits UTF-8 text into characters and converts between characters and code points.
 * ValidSequenceAt decides what a valid sequence is, and the validity test, the character length
 * and Asc all rest on it. Len, Left, Right and Mid step through the text by Utf8CharLength, so
 * their cost grows with the characters passed over.
 */
#include "platform/text/Utf8.h"

namespace pf {

namespace {

// Length of the valid UTF-8 sequence at s[i], 0 when none starts there.
size_t ValidSequenceAt(std::string_view s, size_t i) {
  const auto b = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
  unsigned char c = b(i);
  if (c < 0x80) return 1;
  size_t need;
  unsigned char lo = 0x80, hi = 0xBF;  // bounds of the second byte
  // 0xC0 and 0xC1 are left out because they could only begin overlong forms of ASCII.
  if (c >= 0xC2 && c <= 0xDF) {
    need = 2;
  } else if (c >= 0xE0 && c <= 0xEF) {
    need = 3;
    // After 0xE0 a second byte below 0xA0 would encode a value under 0x800, which has a shorter
    // form. The 0x90 bound after 0xF0 does the same for values under 0x10000, and 0x8F after 0xF4
    // stops at U+10FFFF.
    if (c == 0xE0) lo = 0xA0;
    if (c == 0xED) hi = 0x9F;  // no surrogates
  } else if (c >= 0xF0 && c <= 0xF4) {
    need = 4;
    if (c == 0xF0) lo = 0x90;
    if (c == 0xF4) hi = 0x8F;
  } else {
    return 0;
  }
  // A sequence cut off by the end of the text is invalid; this must be known before its later
  // bytes are read.
  if (i + need > s.size()) return 0;
  if (b(i + 1) < lo || b(i + 1) > hi) return 0;
  for (size_t k = 2; k < need; ++k)
    if ((b(i + k) & 0xC0) != 0x80) return 0;
  return need;
}

// Byte offset of character index chars (0-based), clamped to the size.
size_t OffsetOfChar(std::string_view s, int64_t chars) {
  size_t i = 0;
  while (chars > 0 && i < s.size()) {
    i += Utf8CharLength(s.substr(i));
    --chars;
  }
  return i;
}

}  // namespace

size_t Utf8CharLength(std::string_view s) {
  if (s.empty()) return 0;
  size_t n = ValidSequenceAt(s, 0);
  // An invalid byte counts as 1, never 0, so loops that advance by this length always move on.
  return n == 0 ? 1 : n;
}

bool IsAscii(std::string_view s) {
  for (char c : s)
    if (static_cast<uint8_t>(c) >= 0x80) return false;
  return true;
}

bool IsValidUtf8(std::string_view s) {
  for (size_t i = 0; i < s.size();) {
    size_t n = ValidSequenceAt(s, i);
    if (n == 0) return false;
    i += n;
  }
  return true;
}

int64_t Len(std::string_view s) {
  int64_t n = 0;
  for (size_t i = 0; i < s.size(); i += Utf8CharLength(s.substr(i))) ++n;
  return n;
}

std::string Left(std::string_view s, int64_t n) {
  if (n <= 0) return {};
  return std::string(s.substr(0, OffsetOfChar(s, n)));
}

std::string Right(std::string_view s, int64_t n) {
  if (n <= 0) return {};
  int64_t total = Len(s);
  if (n >= total) return std::string(s);
  // For the last 2 characters of "aéb", total is 3, so one character is skipped and "éb" remains.
  return std::string(s.substr(OffsetOfChar(s, total - n)));
}

std::string Mid(std::string_view s, int64_t start) {
  if (start < 1) start = 1;
  // The offset is at most the size, so a start past the end gives the empty text and substr does
  // not throw.
  return std::string(s.substr(OffsetOfChar(s, start - 1)));
}

std::string Mid(std::string_view s, int64_t start, int64_t n) {
  if (n <= 0) return {};
  // Raising start does not shorten n: Mid("abc", 0, 2) gives "ab".
  if (start < 1) start = 1;
  std::string_view rest = s.substr(OffsetOfChar(s, start - 1));
  return std::string(rest.substr(0, OffsetOfChar(rest, n)));
}

std::string Chr(int64_t cp) {
  if (cp < 0 || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
  std::string out;
  const auto put = [&](int64_t v) { out.push_back(static_cast<char>(static_cast<uint8_t>(v))); };
  if (cp < 0x80) {
    put(cp);
  } else if (cp < 0x800) {
    put(0xC0 | (cp >> 6));
    put(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    // U+20AC becomes 0xE2 0x82 0xAC: the top 4 bits in the lead byte, then 6 bits in each
    // following byte.
    put(0xE0 | (cp >> 12));
    put(0x80 | ((cp >> 6) & 0x3F));
    put(0x80 | (cp & 0x3F));
  } else {
    put(0xF0 | (cp >> 18));
    put(0x80 | ((cp >> 12) & 0x3F));
    put(0x80 | ((cp >> 6) & 0x3F));
    put(0x80 | (cp & 0x3F));
  }
  return out;
}

int64_t Asc(std::string_view s) {
  if (s.empty()) return 0;
  size_t n = ValidSequenceAt(s, 0);
  const auto b = [&](size_t k) { return static_cast<int64_t>(static_cast<unsigned char>(s[k])); };
  switch (n) {
    case 1:
      return b(0);
    case 2:
      return ((b(0) & 0x1F) << 6) | (b(1) & 0x3F);
    case 3:
      return ((b(0) & 0x0F) << 12) | ((b(1) & 0x3F) << 6) | (b(2) & 0x3F);
    case 4:
      return ((b(0) & 0x07) << 18) | ((b(1) & 0x3F) << 12) | ((b(2) & 0x3F) << 6) | (b(3) & 0x3F);
    default:
      // A stray byte 0xE9 gives 233, just as a valid "é" does; callers that must tell them apart
      // check Utf8CharLength, as MappedText in RegEx.cpp does.
      return b(0);
  }
}

}  // namespace pf
