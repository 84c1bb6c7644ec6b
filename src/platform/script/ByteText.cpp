/*
 * Compares, searches, replaces and trims byte strings, and maps between UTF-8 characters, byte
 * offsets and code points. The functions share no state. ReplaceText is built on repeated FindText
 * calls, and the case-blind functions fold one byte at a time, so a text's length never changes
 * with its case. The UTF-8 functions recognise a continuation byte by its top two bits (10) and
 * report no error for malformed input. The trimming functions return views into the caller's
 * bytes, which must outlive them.
 */
#include "platform/script/ByteText.h"

#include <cstring>

namespace pf::script {

std::string Lowercase(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = AsciiLower(c);
  return out;
}

std::string Uppercase(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = AsciiUpper(c);
  return out;
}

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  return true;
}

int CompareIgnoreCase(std::string_view a, std::string_view b) {
  size_t n = a.size() < b.size() ? a.size() : b.size();
  for (size_t i = 0; i < n; ++i) {
    // Compared as unsigned, so bytes from 0x80 up sort after ASCII even where plain char is
    // signed.
    auto x = static_cast<unsigned char>(AsciiLower(a[i]));
    auto y = static_cast<unsigned char>(AsciiLower(b[i]));
    if (x != y) return x < y ? -1 : 1;
  }
  // With equal common parts the shorter text comes first: "ab" before "ABC".
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

int CompareBytes(std::string_view a, std::string_view b) {
  int c = a.compare(b);
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

size_t FindText(std::string_view hay, std::string_view needle, size_t from, bool ignoreCase) {
  // from is checked before the subtraction, which would otherwise wrap around for a from past the
  // end.
  if (needle.empty() || from > hay.size() || needle.size() > hay.size() - from)
    return std::string_view::npos;
  if (!ignoreCase) return hay.find(needle, from);
  // Scan for either case of the first byte with memchr, then compare the rest.
  const char lo = AsciiLower(needle[0]);
  const char up = AsciiUpper(needle[0]);
  // The last offset where needle still fits: 10 bytes of hay and 3 of needle give 7.
  const size_t last = hay.size() - needle.size();
  size_t i = from;
  while (i <= last) {
    const char* base = hay.data() + i;
    size_t span = last - i + 1;
    const char* p = static_cast<const char*>(std::memchr(base, lo, span));
    if (lo != up) {
      // When the lower-case byte was found at p, only the bytes before p are searched, so the
      // nearer of the two candidates wins.
      const char* q = static_cast<const char*>(std::memchr(base, up, p ? size_t(p - base) : span));
      if (q) p = q;
    }
    if (!p) return std::string_view::npos;
    i = static_cast<size_t>(p - hay.data());
    if (EqualsIgnoreCase(hay.substr(i + 1, needle.size() - 1), needle.substr(1))) return i;
    ++i;
  }
  return std::string_view::npos;
}

std::optional<std::string> ReplaceText(std::string_view s, std::string_view find,
                                       std::string_view with, bool ignoreCase, bool all,
                                       size_t maxBytes) {
  size_t at = FindText(s, find, 0, ignoreCase);
  if (at == std::string_view::npos) {
    if (s.size() > maxBytes) return std::nullopt;
    return std::string(s);
  }
  std::string out;
  out.reserve(s.size());
  size_t from = 0;
  while (at != std::string_view::npos) {
    // Checked before appending, so out never grows past maxBytes.
    if (out.size() + (at - from) + with.size() > maxBytes) return std::nullopt;
    out.append(s, from, at - from);
    out.append(with);
    // The search goes on behind the match in s and never looks at inserted text. Replacing "a"
    // with "aa" therefore ends, and "aaa" with "aa" replaced by "b" gives "ba".
    from = at + find.size();
    if (!all) break;
    at = FindText(s, find, from, ignoreCase);
  }
  if (out.size() + (s.size() - from) > maxBytes) return std::nullopt;
  out.append(s, from);
  return out;
}

// Judges by the lead byte alone. Continuation bytes and bytes from 0xF8 up give 1, so the result
// is never 0.
size_t Utf8SequenceLength(unsigned char lead) {
  if (lead < 0xC0) return 1;
  if (lead < 0xE0) return 2;
  if (lead < 0xF0) return 3;
  if (lead < 0xF8) return 4;
  return 1;
}

size_t Utf8Count(std::string_view s) {
  size_t n = 0;
  for (unsigned char c : s) n += (c & 0xC0) != 0x80;
  return n;
}

size_t Utf8Offset(std::string_view s, size_t chars) {
  size_t i = 0;
  while (chars > 0 && i < s.size()) {
    ++i;
    while (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) ++i;
    --chars;
  }
  return i;
}

size_t Utf8CountTo(std::string_view s, size_t bytes) {
  return Utf8Count(s.substr(0, bytes));
}

// The lead byte carries the top bits and each further byte six more: 0x20AC becomes E2 82 AC.
std::string EncodeUtf8(uint32_t cp) {
  std::string out;
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
  return out;
}

uint32_t DecodeFirstUtf8(std::string_view s) {
  if (s.empty()) return 0;
  auto lead = static_cast<unsigned char>(s[0]);
  size_t n = Utf8SequenceLength(lead);
  if (n == 1 || n > s.size()) return lead;
  // The shift leaves just the payload bits of the lead byte: for n = 3 the mask is 0x0F, so E2
  // gives 2.
  uint32_t cp = lead & (0x7F >> n);
  for (size_t i = 1; i < n; ++i) {
    auto c = static_cast<unsigned char>(s[i]);
    if ((c & 0xC0) != 0x80) return lead;
    cp = (cp << 6) | (c & 0x3F);
  }
  return cp;
}

bool IsBlank(char c) {
  // A zero byte counts as blank too, so both trimming functions remove it.
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v' || c == '\0';
}

std::string_view TrimLeft(std::string_view s) {
  size_t i = 0;
  while (i < s.size() && IsBlank(s[i])) ++i;
  return s.substr(i);
}

std::string_view TrimRight(std::string_view s) {
  size_t n = s.size();
  while (n > 0 && IsBlank(s[n - 1])) --n;
  return s.substr(0, n);
}

}  // namespace pf::script
