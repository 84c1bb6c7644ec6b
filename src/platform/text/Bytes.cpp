/*
 * Byte-string functions with 1-based positions, built on a few local helpers. The position
 * searches go through Search and the replacements through ReplaceImpl, with a flag that chooses
 * exact or case-ignoring matching. The trimming helpers only narrow a view; the public functions
 * copy the final piece, so returned strings own their bytes. Signed positions and lengths are
 * brought into range before they become size_t.
 */
#include "platform/text/Bytes.h"

#include "platform/text/AsciiCase.h"

namespace pf {

namespace {

// Shifts the 1-based start to a 0-based offset and the result back, which leaves 0 free to mean
// absent.
int64_t Search(int64_t start, std::string_view s, std::string_view find, bool foldCase) {
  if (start < 1) start = 1;
  // Uses > and not >=, so a start right after the text is still searched: in "abc" an empty find
  // is found at 4, while start 5 gives 0.
  if (static_cast<uint64_t>(start - 1) > s.size()) return 0;
  size_t at = detail::FindBytes(s, find, static_cast<size_t>(start - 1), foldCase);
  return at == std::string_view::npos ? 0 : static_cast<int64_t>(at) + 1;
}

std::string ReplaceImpl(std::string_view s, std::string_view find, std::string_view with,
                        bool foldCase, bool all) {
  // An empty find would match at from without moving it, and with all set the loop would never
  // end.
  if (find.empty()) return std::string(s);
  std::string out;
  size_t from = 0;
  for (;;) {
    size_t at = detail::FindBytes(s, find, from, foldCase);
    if (at == std::string_view::npos) break;
    if (out.empty()) out.reserve(s.size());
    // Copied from s itself, so the text between matches keeps its letter case even when matching
    // ignores it.
    out.append(s.substr(from, at - from));
    out.append(with);
    from = at + find.size();
    if (!all) break;
  }
  // A match moves from past at least one byte, so 0 here means that nothing was found.
  if (from == 0) return std::string(s);
  out.append(s.substr(from));
  return out;
}

// Length of the white-space character at the start (front) or end (back) of s, 0 if none.
size_t SpaceAtFront(std::string_view s) {
  if (s.empty()) return 0;
  unsigned char c = static_cast<unsigned char>(s[0]);
  if (c == ' ' || (c >= 9 && c <= 13) || c == 0) return 1;
  if (s.starts_with("\xC2\xA0")) return 2;
  if (s.starts_with("\xE3\x80\x80")) return 3;
  return 0;
}

size_t SpaceAtBack(std::string_view s) {
  if (s.empty()) return 0;
  unsigned char c = static_cast<unsigned char>(s.back());
  // Bytes this low are never part of a multi-byte UTF-8 character, so one can be cut off alone.
  if (c == ' ' || (c >= 9 && c <= 13) || c == 0) return 1;
  // The whole sequence must match: "à" is C3 A0 and also ends in A0, but has to stay.
  if (s.ends_with("\xC2\xA0")) return 2;
  if (s.ends_with("\xE3\x80\x80")) return 3;
  return 0;
}

std::string_view TrimFront(std::string_view s) {
  while (size_t n = SpaceAtFront(s)) s.remove_prefix(n);
  return s;
}

std::string_view TrimBack(std::string_view s) {
  while (size_t n = SpaceAtBack(s)) s.remove_suffix(n);
  return s;
}

}  // namespace

int64_t LenB(std::string_view s) {
  return static_cast<int64_t>(s.size());
}

std::string LeftB(std::string_view s, int64_t n) {
  if (n <= 0) return {};
  // substr clamps the length, so n past the end needs no check of its own.
  return std::string(s.substr(0, static_cast<size_t>(n)));
}

std::string RightB(std::string_view s, int64_t n) {
  if (n <= 0) return {};
  // Without this, size() - n would wrap for an n larger than the text.
  if (static_cast<uint64_t>(n) >= s.size()) return std::string(s);
  return std::string(s.substr(s.size() - static_cast<size_t>(n)));
}

std::string MidB(std::string_view s, int64_t start) {
  if (start < 1) start = 1;
  // substr throws when its position lies past the end, so such a start is answered here.
  if (static_cast<uint64_t>(start - 1) >= s.size()) return {};
  return std::string(s.substr(static_cast<size_t>(start - 1)));
}

std::string MidB(std::string_view s, int64_t start, int64_t n) {
  if (n <= 0) return {};
  // Raising start does not shorten n: start -2 with n 3 on "abcdef" gives "abc".
  if (start < 1) start = 1;
  if (static_cast<uint64_t>(start - 1) >= s.size()) return {};
  return std::string(s.substr(static_cast<size_t>(start - 1), static_cast<size_t>(n)));
}

int64_t InStrB(std::string_view s, std::string_view find) {
  return Search(1, s, find, false);
}
int64_t InStrB(int64_t start, std::string_view s, std::string_view find) {
  return Search(start, s, find, false);
}
int64_t InStr(std::string_view s, std::string_view find) {
  return Search(1, s, find, true);
}
int64_t InStr(int64_t start, std::string_view s, std::string_view find) {
  return Search(start, s, find, true);
}

bool TextEq(std::string_view a, std::string_view b) {
  // Folding never changes a length, so different sizes cannot be equal, and the loop may index b
  // by a's size.
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (detail::FoldAscii(a[i]) != detail::FoldAscii(b[i])) return false;
  return true;
}

bool BytesEq(std::string_view a, std::string_view b) {
  return a == b;
}

bool StartsWithText(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() && TextEq(s.substr(0, prefix.size()), prefix);
}

bool EndsWithText(std::string_view s, std::string_view suffix) {
  // The size test must come first, or the subtraction would wrap for a suffix longer than s.
  return s.size() >= suffix.size() && TextEq(s.substr(s.size() - suffix.size()), suffix);
}

std::string Uppercase(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

std::string Lowercase(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = detail::FoldAscii(c);
  return out;
}

std::string Trim(std::string_view s) {
  // A text of white space alone is already empty after TrimFront, and TrimBack returns it as it
  // is.
  return std::string(TrimBack(TrimFront(s)));
}
std::string LTrim(std::string_view s) {
  return std::string(TrimFront(s));
}
std::string RTrim(std::string_view s) {
  return std::string(TrimBack(s));
}

std::string ReplaceB(std::string_view s, std::string_view find, std::string_view with) {
  return ReplaceImpl(s, find, with, false, false);
}
std::string ReplaceAllB(std::string_view s, std::string_view find, std::string_view with) {
  return ReplaceImpl(s, find, with, false, true);
}
std::string Replace(std::string_view s, std::string_view find, std::string_view with) {
  return ReplaceImpl(s, find, with, true, false);
}
std::string ReplaceAll(std::string_view s, std::string_view find, std::string_view with) {
  return ReplaceImpl(s, find, with, true, true);
}

std::string ChrB(int code) {
  // Keeps the low eight bits: 321 gives "A" and -1 gives byte 255. Code 0 gives a text of one NUL,
  // not an empty one.
  return std::string(1, static_cast<char>(static_cast<unsigned char>(code & 0xFF)));
}

int AscB(std::string_view s) {
  // Read as unsigned, so bytes from 128 up come back as 128 to 255 and not as negative numbers.
  return s.empty() ? 0 : static_cast<unsigned char>(s[0]);
}

}  // namespace pf
