#include "http/CustomHeader.h"

#include "http/Ascii.h"

namespace myglobal {

const std::string_view kDefaultHeaderSet =
    "\xE3\x83\x87\xE3\x83\x95\xE3\x82\xA9\xE3\x83\xAB\xE3\x83\x88"  // デフォルト
    "\x01"
    "1\x01User-Agent: [ User Setting ]"
    "\x01"
    "1\x01Referer: [ User Setting ]"
    "\x01"
    "1\x01"
    "Accept: */*"
    "\x01"
    "1\x01"
    "Accept-Language: ja,en-us"
    "\x01"
    "0\x01"
    "Accept-Encoding: gzip,deflate"
    "\x01"
    "0\x01"
    "Accept-Charset: ISO-8859-1,utf-8"
    "\x01"
    "0\x01Pragma: no-cache"
    "\x01"
    "0\x01";

std::vector<std::string> p_CustomHeader;

namespace {

std::string_view Field(std::string_view text, int n) {  // n from 1, Chr(1) separated
  for (int i = 1; i < n; ++i) {
    size_t at = text.find('\x01');
    if (at == std::string_view::npos) return {};
    text.remove_prefix(at + 1);
  }
  return text.substr(0, text.find('\x01'));
}

int LeadingInt(std::string_view s) {
  s = http::ascii::TrimBlanks(s);
  bool negative = !s.empty() && s[0] == '-';
  if (negative || (!s.empty() && s[0] == '+')) s.remove_prefix(1);
  long value = 0;
  for (size_t i = 0; i < s.size() && i < 9 && http::ascii::IsDigit(s[i]); ++i)
    value = value * 10 + (s[i] - '0');
  return static_cast<int>(negative ? -value : value);
}

}  // namespace

std::vector<std::string> MG_CustomHeaderParse(std::string_view bytes) {
  std::vector<std::string> sets;
  while (!bytes.empty()) {
    size_t end = bytes.find_first_of("\r\n");
    std::string_view line = bytes.substr(0, end);
    if (end == std::string_view::npos) {
      bytes = {};
    } else {
      bool crlf = bytes[end] == '\r' && end + 1 < bytes.size() && bytes[end + 1] == '\n';
      bytes.remove_prefix(end + (crlf ? 2 : 1));
    }
    if (line.empty()) continue;
    std::string set;
    set.reserve(line.size());
    for (char c : line) {
      if (c == '\x02')
        set += "\r\n";
      else
        set += c;
    }
    sets.push_back(std::move(set));
  }
  if (sets.empty()) sets.emplace_back(kDefaultHeaderSet);
  return sets;
}

void MG_CustomHeaderApply(const std::vector<std::string>& sets, int select, HeaderSlots& slots) {
  if (select < 0 || static_cast<size_t>(select) >= sets.size()) return;
  const std::string& set = sets[static_cast<size_t>(select)];
  for (int k = 0; k < 8; ++k) {
    slots.header[k] = std::string(Field(set, 3 + 2 * k));
    slots.use[k] = LeadingInt(Field(set, 2 + 2 * k));
  }
}

}  // namespace myglobal
