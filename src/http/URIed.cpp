#include "http/URIed.h"

#include "http/Ascii.h"

namespace URIed {

namespace {

namespace ascii = http::ascii;

constexpr char kHex[] = "0123456789ABCDEF";

void AppendEscape(std::string& out, unsigned char c) {
  out += '%';
  out += kHex[c >> 4];
  out += kHex[c & 15];
}

int HexValue(char c) {
  if (ascii::IsDigit(c)) return c - '0';
  return ascii::Lower(c) - 'a' + 10;
}

bool IsAlnum(char c) {
  return ascii::IsAlpha(c) || ascii::IsDigit(c);
}

bool EscapeAt(std::string_view s, size_t i) {
  return s[i] == '%' && i + 2 < s.size() && ascii::IsHex(s[i + 1]) && ascii::IsHex(s[i + 2]);
}

// The characters a URL may carry as they are (the "already encoded" test).
bool IsPlainUrlChar(unsigned char c) {
  return c == '!' || c == '$' || c == '%' || c == '_' || (c >= 39 && c <= 58) ||
         (c >= 64 && c <= 90) || (c >= 97 && c <= 122) || c == 127;
}

// The path encoder: structure characters and existing escapes stay.
std::string EncodePath(std::string_view s) {
  static constexpr std::string_view kKept = "-._*!$&'()+,;=:@";
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    char c = s[i];
    if (IsAlnum(c) || kKept.find(c) != std::string_view::npos || EscapeAt(s, i))
      out += c;
    else
      AppendEscape(out, static_cast<unsigned char>(c));
  }
  return out;
}

std::string ReplaceAll(std::string text, std::string_view from, std::string_view to) {
  for (size_t pos = text.find(from); pos != std::string::npos;
       pos = text.find(from, pos + to.size()))
    text.replace(pos, from.size(), to);
  return text;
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
      return ReplaceAll(std::string(text), " ", "%20");
    case 2:
      return MG_URLencode_UTF8(text);
    default:
      return std::string();
  }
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
  path = ReplaceAll(ReplaceAll(path, "/", "***"), "~", "*7E");
  path = ReplaceAll(ReplaceAll(EncodePath(path), "***", "/"), "*7E", "%7E");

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
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (IsAlnum(c) || c == '*' || c == '-' || c == '.' || c == '_')
      out += c;
    else if (c == ' ')
      out += '+';
    else
      AppendEscape(out, static_cast<unsigned char>(c));
  }
  return out;
}

std::string MG_URLEncode2(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (IsAlnum(c) || c == '*' || c == '-' || c == '.' || c == '_')
      out += c;
    else
      AppendEscape(out, static_cast<unsigned char>(c));
  }
  return out;
}

std::string MG_URLDecode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (EscapeAt(text, i)) {
      out += static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

std::string MG_URLDecode2(std::string_view input) {
  std::string text = ReplaceAll(std::string(input), "+", " ");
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
    codeBytes = std::min(codeBytes, field.size());
    int value = 0;
    for (size_t i = 0; i < codeBytes && ascii::IsHex(field[i]); ++i)
      value = value * 16 + HexValue(field[i]);
    out += static_cast<char>(value);
    out.append(field.substr(codeBytes));
    if (next == std::string_view::npos) break;
    rest.remove_prefix(next + 1);
  }
  return out;
}

}  // namespace URIed
