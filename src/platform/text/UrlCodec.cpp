/*
 * Escapes and unescapes bytes one at a time, with no regard to characters, so a multi-byte UTF-8
 * character becomes one escape per byte. Both directions share EscapeAt as the test for a complete
 * escape: structure-keeping encoding leaves such escapes alone, and decoding turns them into
 * bytes.
 */
#include "platform/text/UrlCodec.h"

namespace pf {

namespace {

bool IsAlnum(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The length test comes before the digits are read, so a "%" with fewer than two characters after
// it is no escape.
bool EscapeAt(std::string_view s, size_t i) {
  return s[i] == '%' && i + 2 < s.size() && HexValue(s[i + 1]) >= 0 && HexValue(s[i + 2]) >= 0;
}

std::string Encode(std::string_view text, bool keepStructure) {
  static constexpr std::string_view kAlways = "-._*";
  static constexpr std::string_view kStructure = "!$&'()+,;=:@";
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    auto c = static_cast<unsigned char>(text[i]);
    bool keep = IsAlnum(c) || kAlways.find(static_cast<char>(c)) != std::string_view::npos;
    // In this mode "%41" stays, while the "%" of "%zz" becomes "%25". Only the "%" needs the test,
    // since the digits after it are kept anyway.
    if (!keep && keepStructure)
      keep = (c != 0 && kStructure.find(static_cast<char>(c)) != std::string_view::npos) ||
             EscapeAt(text, i);
    if (keep) {
      out.push_back(static_cast<char>(c));
    } else {
      out += {'%', kDigits[c >> 4], kDigits[c & 15]};
    }
  }
  return out;
}

}  // namespace

std::string EncodingToURLMBS(std::string_view text) {
  return Encode(text, false);
}

std::string EncodingToURLMBS(std::string_view text, int mode) {
  return Encode(text, mode == 1);
}

std::string DecodingFromURLMBS(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (EscapeAt(text, i)) {
      out.push_back(static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2])));
      // Skips the two digits. The decoded byte is not looked at again, so "%2541" gives "%41", not
      // "A".
      i += 2;
    } else {
      out.push_back(text[i]);
    }
  }
  return out;
}

}  // namespace pf
