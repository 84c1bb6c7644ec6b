#include "downloadwindow/SchemeRepair.h"

#include <array>

namespace {

char Fold(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// The first bytes of text equal pattern, letter case ignored; "?" is a literal question mark.
bool Begins(std::string_view text, std::string_view pattern) {
  if (text.size() < pattern.size()) return false;
  for (size_t i = 0; i < pattern.size(); ++i) {
    // Only the text is folded, so patterns must be written in lower case.
    if (Fold(text[i]) != pattern[i]) return false;
  }
  return true;
}

// Bytes from 80 up belong to multi-byte characters in UTF-8, where four bytes need not be four
// characters.
bool SingleByte(std::string_view s) {
  for (char c : s) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

}  // namespace

std::string RepairScheme(std::string_view text) {
  const std::string http = "http://";
  if (Begins(text, "http://")) return std::string(text);
  if (Begins(text, "ttp://")) return "h" + std::string(text);
  // A dropped "h" of https keeps the secure scheme.
  if (Begins(text, "ttps://")) return "https://" + std::string(text.substr(7));
  struct Rule {
    std::string_view pattern;
    size_t keepFrom;
  };
  static constexpr std::array<Rule, 9> kRules{{{"hp://", 5},
                                               {"htp://", 6},
                                               {"htt://", 6},
                                               {"tp://", 5},
                                               {"h??p://", 7},
                                               {"h?tp://", 7},
                                               {"ht?p://", 7},
                                               {"ht??://", 7},
                                               {"htt?://", 7}}};
  for (const Rule& rule : kRules) {
    if (Begins(text, rule.pattern)) return http + std::string(text.substr(rule.keepFrom));
  }
  // Any four single-byte characters before "://" (hxxp, h**p, feed, file).
  if (text.size() >= 7 && text.substr(4, 3) == "://" && SingleByte(text.substr(0, 4))) {
    return http + std::string(text.substr(7));
  }
  return std::string(text);
}
