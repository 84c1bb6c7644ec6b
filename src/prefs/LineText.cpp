/*
 * Cuts file text into lines and turns the start of a line into a number. LeadingInt32 builds on
 * LeadingNumber, which first measures the numeric prefix and then converts just that part, so
 * trailing text does no harm. Text without a leading number becomes 0, and callers need no failure
 * path for it.
 */
#include "prefs/LineText.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace prefs {

std::vector<std::string> SplitLines(std::string_view text) {
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c != '\r' && c != '\n') continue;
    lines.emplace_back(text.substr(start, i - start));
    // Steps over the LF of a CR LF pair, so "a\r\nb\n" gives "a" and "b" with no empty line
    // between them.
    if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    start = i + 1;
  }
  if (start < text.size()) lines.emplace_back(text.substr(start));
  return lines;
}

std::string OneLine(std::string_view value) {
  std::string out;
  out.reserve(value.size());
  for (char c : value)
    if (c != '\r' && c != '\n') out.push_back(c);
  return out;
}

namespace {

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// The length of the number (sign, digits, fraction, exponent) at the start of s.
size_t NumberLength(std::string_view s) {
  size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  size_t digits = 0;
  while (i < s.size() && IsDigit(s[i])) ++i, ++digits;
  if (i < s.size() && s[i] == '.') {
    size_t j = i + 1;
    while (j < s.size() && IsDigit(s[j])) ++j, ++digits;
    // A lone "." has no digit on either side and is no number, while ".5" and "5." both are.
    if (digits > 0) i = j;
  }
  if (digits == 0) return 0;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    size_t j = i + 1;
    if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
    // The exponent counts only when a digit follows: "1e5" is taken whole, "1em" ends after the 1.
    if (j < s.size() && IsDigit(s[j])) {
      while (j < s.size() && IsDigit(s[j])) ++j;
      i = j;
    }
  }
  return i;
}

}  // namespace

double LeadingNumber(std::string_view text) {
  size_t blanks = 0;
  while (blanks < text.size() && (text[blanks] == ' ' || text[blanks] == '\t')) ++blanks;
  text.remove_prefix(blanks);
  size_t length = NumberLength(text);
  if (length == 0) return 0.0;
  std::string_view number = text.substr(0, length);
  bool negative = number[0] == '-';
  // from_chars accepts no plus sign, so either sign comes off here and a minus is put back at the
  // return.
  if (number[0] == '+' || negative) number.remove_prefix(1);
  double value = 0.0;
  const std::errc error = std::from_chars(number.data(), number.data() + number.size(), value).ec;
  if (error == std::errc::result_out_of_range) {
    // Too large a magnitude is infinity; too small (a negative exponent) is about 0.
    const size_t e = number.find_first_of("eE");
    const bool tiny = e != std::string_view::npos && e + 1 < number.size() && number[e + 1] == '-';
    value = tiny ? 0.0 : std::numeric_limits<double>::infinity();
  } else if (error != std::errc())
    return 0.0;
  return negative ? -value : value;
}

int32_t LeadingInt32(std::string_view text) {
  double value = std::trunc(LeadingNumber(text));
  constexpr double kMin = std::numeric_limits<int32_t>::min();
  constexpr double kMax = std::numeric_limits<int32_t>::max();
  // The limits are tested before the cast, which is undefined for a double outside int32_t:
  // "3000000000" gives 2147483647, "-1.9" gives -1.
  if (value <= kMin) return std::numeric_limits<int32_t>::min();
  if (value >= kMax) return std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(value);
}

}  // namespace prefs
