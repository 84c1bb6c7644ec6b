/*
 * Converts text to and from URL-escaped form, with encoders that differ in which bytes they leave
 * alone. The numbered choice can lead to the whole-URL encoder, which splits off fragment and
 * query and escapes just the path. The target encoder walks the bytes itself and keeps existing
 * escapes, so a second run over its output changes nothing. The form codecs mostly lean on the
 * platform codec, and the two URL decoders differ in how they treat "+" and malformed escapes.
 */
#include "http/URIed.h"

#include <algorithm>

#include "http/Ascii.h"
#include "platform/text/Bytes.h"
#include "platform/text/HtmlEntities.h"
#include "platform/text/UrlCodec.h"
#include "prefs/Pref.h"

namespace URIed {

namespace {

// The characters a URL may carry as they are (the "already encoded" test).
bool IsPlainUrlChar(unsigned char c) {
  // The range 39 to 58 runs from the apostrophe through the digits to ":", and 64 to 90 is "@"
  // with the capitals. "?", "#", "&", "=" and "~" are outside, so a URL with a query is never
  // returned early as plain.
  return c == '!' || c == '$' || c == '%' || c == '_' || (c >= 39 && c <= 58) ||
         (c >= 64 && c <= 90) || (c >= 97 && c <= 122) || c == 127;
}

size_t Utf8Length(unsigned char lead) {
  if (lead >= 0xF0) return 4;
  if (lead >= 0xE0) return 3;
  if (lead >= 0xC0) return 2;
  return 1;
}

}  // namespace

std::string MG_URLEncode(std::string_view text, int urlEncodeCheck) {
  switch (urlEncodeCheck) {
    case 0:
      return std::string(text);
    case 1:
      return pf::ReplaceAllB(text, " ", "%20");
    case 2:
      return MG_URLencode_UTF8(text);
    default:
      return std::string();
  }
}

std::string MG_URLEncode(std::string_view text) {
  return MG_URLEncode(text, myglobal::Pref.URLEncodeCheck);
}

std::string MG_URLencode_UTF8(std::string_view url) {
  bool plain = true;
  for (unsigned char c : url) plain = plain && IsPlainUrlChar(c);
  if (plain) return std::string(url);

  size_t hash = url.find('#');
  std::string_view beforeFragment = url.substr(0, hash);
  std::string_view fragment;
  if (hash != std::string_view::npos) {
    fragment = url.substr(hash + 1);
    fragment = fragment.substr(0, fragment.find('#'));
  }

  size_t question = beforeFragment.find('?');
  std::string path(beforeFragment.substr(0, question));
  // The encoder's mode 1 keeps the structure but not "/" and "~": protect them first.
  path = pf::ReplaceAllB(pf::ReplaceAllB(path, "/", "***"), "~", "*7E");
  path = pf::EncodingToURLMBS(path, 1);
  path = pf::ReplaceAllB(pf::ReplaceAllB(path, "***", "/"), "*7E", "%7E");

  std::string result = path;
  if (question != std::string_view::npos) {
    result += '?';
    std::string_view query = beforeFragment.substr(question + 1);
    bool firstField = true;
    while (true) {
      size_t next = query.find('?');
      std::string_view field = query.substr(0, next);
      if (!field.empty()) {
        if (!firstField) result += '?';
        result.append(field);
        firstField = false;
      }
      if (next == std::string_view::npos) break;
      query.remove_prefix(next + 1);
    }
  }
  if (!fragment.empty()) result.append("#").append(fragment);
  return result;
}

std::string URLencode(std::string_view text) {
  // The same kept bytes as the plain encoder; its "%20" are the blanks, since a "+" of the
  // text is escaped as "%2B".
  return pf::ReplaceAllB(pf::EncodingToURLMBS(text), "%20", "+");
}

std::string MG_TargetEncode(std::string_view url) {
  using http::ascii::IsAlpha;
  using http::ascii::IsDigit;
  using http::ascii::IsHex;
  static constexpr std::string_view kAllowed = "-._~!$&'()*+,;=:@/?";
  static constexpr char kHex[] = "0123456789ABCDEF";
  size_t from = 0;
  if (!url.starts_with('/')) {
    const size_t scheme = url.find("://");
    if (scheme != std::string_view::npos) from = url.find_first_of("/?#", scheme + 3);
    if (from == std::string_view::npos) from = url.size();
  }
  std::string out(url.substr(0, from));
  out.reserve(url.size() + 16);
  bool fragment = false;
  for (size_t i = from; i < url.size(); ++i) {
    const char c = url[i];
    // Both digits must lie inside the text, so the "%" of "100%" is no escape and becomes "%25",
    // while "%20" stays.
    const bool escape = c == '%' && i + 2 < url.size() && IsHex(url[i + 1]) && IsHex(url[i + 2]);
    if (IsAlpha(c) || IsDigit(c) || kAllowed.find(c) != std::string_view::npos || escape ||
        (c == '#' && !fragment)) {
      // From here on a further "#" fails the test above and is escaped: "a#b#c" becomes "a#b%23c".
      fragment = fragment || c == '#';
      out += c;
      continue;
    }
    // Where char is signed, a byte above 127 would be negative and its shift would index outside
    // kHex.
    const auto b = static_cast<unsigned char>(c);
    out += '%';
    out += kHex[b >> 4];
    out += kHex[b & 15];
  }
  return out;
}

std::string MG_URLEncode2(std::string_view text) {
  return pf::EncodingToURLMBS(text);
}

std::string MG_URLDecode(std::string_view text) {
  return pf::DecodingFromURLMBS(text);
}

std::string MG_URLDecode2(std::string_view input) {
  // This has to come before the escapes are decoded, or the plus that "%2B" stands for would turn
  // into a blank too.
  std::string text = pf::ReplaceAllB(input, "+", " ");
  size_t percent = text.find('%');
  if (percent == std::string::npos) return text;
  std::string out = text.substr(0, percent);
  std::string_view rest = std::string_view(text).substr(percent + 1);
  while (true) {
    size_t next = rest.find('%');
    std::string_view field = rest.substr(0, next);
    // The first two characters (not bytes) of the field are the code.
    size_t codeBytes = 0;
    for (int n = 0; n < 2 && codeBytes < field.size(); ++n)
      codeBytes += Utf8Length(static_cast<unsigned char>(field[codeBytes]));
    // A lead byte near the end of the field can announce more bytes than are left, so the count is
    // capped before it is used as an index.
    codeBytes = std::min(codeBytes, field.size());
    int value = 0;
    // The number stops at the first byte that is no hex digit, yet both characters are consumed:
    // "%41b" gives 4 * 16 + 1 = 65, so "Ab", and "%4Gb" gives the byte 4 and then "b".
    for (size_t i = 0; i < codeBytes && http::ascii::IsHex(field[i]); ++i)
      value = value * 16 + http::ascii::HexValue(field[i]);
    out += static_cast<char>(value);
    out.append(field.substr(codeBytes));
    if (next == std::string_view::npos) break;
    rest.remove_prefix(next + 1);
  }
  return out;
}

std::string MG_DecodeEscapeHTML(std::string_view text) {
  return pf::DecodingFromHTMLMBS(text);
}

}  // namespace URIed
