/*
 * Reads numbers from the start of a text and prints them in general, hexadecimal or pattern form.
 * Parsing stops at the first character that does not fit and gives 0 when no digits were found.
 * Pattern formatting runs in stages: choose a section by the sign of the value, collect literals
 * and digit counts from it, round to a digit string, then pad, group and assemble. The functions
 * keep no state between calls.
 */
#include "platform/text/Numbers.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <string>

namespace pf {

namespace {

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

int DigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  // Larger than the bases in use, so the caller's d >= base test stops here just as it does at a
  // digit too high for the base: "&o178" reads 17 and gives 15.
  return 99;
}

// "&h1F", "&o17", "&b101": the digits after the prefix in that base, as an unsigned number.
double ValRadix(std::string_view s, int base) {
  uint64_t v = 0;
  for (char c : s) {
    int d = DigitValue(c);
    if (d >= base) break;
    // Unsigned arithmetic wraps, so of a longer number only the low 64 bits remain. "1F" goes 1,
    // then 1 * 16 + 15 = 31.
    v = v * static_cast<uint64_t>(base) + static_cast<uint64_t>(d);
  }
  return static_cast<double>(v);
}

// printf's %g, with the exponent written without padding zeros ("e+07" -> "e+7").
std::string PrintG(double value, int digits) {
  if (std::isnan(value)) return "NAN";
  if (std::isinf(value)) return value < 0 ? "-INF" : "INF";
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*g", digits, value);
  std::string s(buf);
  size_t e = s.find('e');
  // e + 2 skips the letter and the sign. The loop leaves at least one exponent digit standing.
  if (e != std::string::npos && e + 2 < s.size()) {
    size_t firstDigit = e + 2;
    while (firstDigit + 1 < s.size() && s[firstDigit] == '0') s.erase(firstDigit, 1);
  }
  return s;
}

std::string GroupThousands(const std::string& digits) {
  std::string out;
  out.reserve(digits.size() + digits.size() / 3);
  for (size_t i = 0; i < digits.size(); ++i) {
    // Commas are placed by the number of digits still to come: "1234567" gets them before i = 1
    // and i = 4, giving "1,234,567". The i > 0 test keeps "123" from starting with one. The input
    // must be digits only, without a sign.
    if (i > 0 && (digits.size() - i) % 3 == 0) out.push_back(',');
    out.push_back(digits[i]);
  }
  return out;
}

// Integer and fraction digits of |value| rounded half away from zero to decimals places.
void RoundedDigits(double value, int decimals, std::string& intPart, std::string& fracPart) {
  double scaled = std::fabs(value) * std::pow(10.0, decimals);
  std::string all;
  // Below this limit the scaled value fits uint64_t, so the cast is defined. 1234.5 with one
  // decimal becomes "12345" and is split by position further down. An infinite or NaN product
  // fails the test and takes the exact path.
  if (scaled < 9.0e18) {
    all = std::to_string(static_cast<uint64_t>(std::floor(scaled + 0.5)));
  } else {
    // Too large to scale (1e300 with seven decimals is past the range of a double): take
    // the exact decimal expansion (no double has more than 1074 fraction digits) and round
    // it by hand, half away from zero.
    constexpr int kExact = 1080;
    const double magnitude = std::fabs(value);
    // At most 309 integer digits, the point and kExact fraction digits.
    std::string exact(309 + 1 + kExact + 1, '\0');
    const int n = std::snprintf(exact.data(), exact.size(), "%.*f", kExact, magnitude);
    exact.resize(static_cast<size_t>(std::clamp(n, 0, static_cast<int>(exact.size()) - 1)));
    const size_t point = exact.find('.');
    // Index of the first digit to drop. In "12.345" with one decimal the point is at 2 and keep is
    // 4, so the '4' decides and "123" remains. The expansion is exact, so this single digit
    // settles the rounding.
    const size_t keep = point + 1 + static_cast<size_t>(std::min(decimals, kExact));
    const bool up = keep < exact.size() && exact[keep] >= '5';
    all = exact.substr(0, point) + exact.substr(point + 1, keep - point - 1);
    // Carries the increment leftwards through nines: "999" turns into "000", then i reaches 0 and
    // a 1 in front makes "1000". Each way out breaks before i could wrap below zero.
    for (size_t i = all.size(); up; --i) {
      if (i == 0) {
        all.insert(all.begin(), '1');
        break;
      }
      if (all[i - 1] == '9') {
        all[i - 1] = '0';
      } else {
        ++all[i - 1];
        break;
      }
    }
  }
  // Ensures one integer digit before the split: 0.05 with two decimals arrives as "5" and becomes
  // "005", so the fraction is "05".
  if (static_cast<int>(all.size()) <= decimals)
    all.insert(0, static_cast<size_t>(decimals + 1) - all.size(), '0');
  intPart = all.substr(0, all.size() - static_cast<size_t>(decimals));
  fracPart = all.substr(all.size() - static_cast<size_t>(decimals));
  // A zero integer part becomes empty, leaving the pattern to decide whether a 0 shows: 0.05 gives
  // ".05" with "#.##" and "0.05" with "0.00".
  size_t nz = intPart.find_first_not_of('0');
  intPart = nz == std::string::npos ? std::string() : intPart.substr(nz);
}

std::string FormatSection(double value, std::string_view pattern, bool withSign) {
  std::string prefix, suffix;
  int intRequired = 0, fracPlaces = 0, fracRequired = 0;
  bool grouping = false, seenPoint = false, seenPlaceholder = false, percent = false;
  for (size_t i = 0; i < pattern.size(); ++i) {
    char c = pattern[i];
    std::string& literal = seenPlaceholder ? suffix : prefix;
    // Tested first, so an escaped character is plain text: "\%" prints a percent sign without
    // scaling the value.
    if (c == '\\' && i + 1 < pattern.size()) {
      literal.push_back(pattern[++i]);
    } else if (c == '#' || c == '0') {
      seenPlaceholder = true;
      if (seenPoint) {
        ++fracPlaces;
        // Keeps the position of the last 0, so a # before it is required too: "0.0#0" needs three
        // fraction digits.
        if (c == '0') fracRequired = fracPlaces;
      } else if (c == '0') {
        ++intRequired;
      }
    } else if (c == '.' && !seenPoint) {
      seenPoint = true;
      seenPlaceholder = true;
    } else if (c == ',' && seenPlaceholder && !seenPoint) {
      grouping = true;
    } else {
      if (c == '%') percent = true;
      literal.push_back(c);
    }
  }
  if (percent) value *= 100.0;
  if (!seenPlaceholder) return prefix;  // a pattern of literals only
  if (std::isinf(value)) return value < 0 && withSign ? "-INF" : "INF";  // 1e308 as a percentage

  std::string intPart, fracPart;
  RoundedDigits(value, fracPlaces, intPart, fracPart);
  while (static_cast<int>(fracPart.size()) > fracRequired && !fracPart.empty() &&
         fracPart.back() == '0')
    fracPart.pop_back();
  // Padding comes before grouping so that the added zeros are grouped as well: 5 with "0,000"
  // becomes "0005", then "0,005".
  if (static_cast<int>(intPart.size()) < intRequired)
    intPart.insert(0, static_cast<size_t>(intRequired) - intPart.size(), '0');
  if (grouping) intPart = GroupThousands(intPart);

  // Judged on the rounded digits, so -0.004 with "0.00" prints "0.00" without a minus sign. The
  // comma is in the set because grouping has already run.
  bool isZero = intPart.find_first_not_of("0,") == std::string::npos &&
                fracPart.find_first_not_of('0') == std::string::npos;
  std::string out;
  if (withSign && value < 0 && !isZero) out.push_back('-');
  out += prefix;
  out += intPart;
  if (!fracPart.empty()) out += "." + fracPart;
  out += suffix;
  return out;
}

}  // namespace

double Val(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  std::string_view s = text.substr(i);
  if (s.size() >= 2 && s[0] == '&') {
    // Setting bit 0x20 lower-cases an ASCII letter, so "&H1F" and "&h1F" read alike.
    char k = static_cast<char>(s[1] | 0x20);
    if (k == 'h') return ValRadix(s.substr(2), 16);
    if (k == 'o') return ValRadix(s.substr(2), 8);
    if (k == 'b') return ValRadix(s.substr(2), 2);
  }
  size_t n = 0;
  if (n < s.size() && (s[n] == '+' || s[n] == '-')) ++n;
  // Counts digits on both sides of the point, so ".5" and "5." are numbers while "-" and "." give
  // 0.
  size_t digits = 0;
  while (n < s.size() && IsDigit(s[n])) ++n, ++digits;
  if (n < s.size() && s[n] == '.') {
    ++n;
    while (n < s.size() && IsDigit(s[n])) ++n, ++digits;
  }
  if (digits == 0) return 0.0;
  if (n < s.size() && (s[n] == 'e' || s[n] == 'E')) {
    // The exponent is accepted only once a digit is seen; "3em" therefore reads as 3.
    size_t e = n + 1;
    if (e < s.size() && (s[e] == '+' || s[e] == '-')) ++e;
    if (e < s.size() && IsDigit(s[e])) {
      while (e < s.size() && IsDigit(s[e])) ++e;
      n = e;
    }
  }
  std::string_view number = s.substr(0, n);
  // from_chars accepts a leading minus but not a plus.
  if (!number.empty() && number[0] == '+') number.remove_prefix(1);
  double v = 0.0;
  auto [ptr, ec] = std::from_chars(number.data(), number.data() + number.size(), v);
  // from_chars leaves v untouched here, so without this branch "1e400" would come back as 0
  // instead of HUGE_VAL.
  if (ec == std::errc::result_out_of_range) {
    bool negative = number[0] == '-';
    size_t e = number.find_first_of("eE");
    bool tiny = e != std::string_view::npos && number.substr(e + 1).starts_with('-');
    return tiny ? (negative ? -0.0 : 0.0) : (negative ? -HUGE_VAL : HUGE_VAL);
  }
  return ec == std::errc() ? v : 0.0;
}

int32_t ValInt32(std::string_view text) {
  const double value = std::trunc(Val(text));
  if (std::isnan(value)) return 0;
  // Converting a double outside the int32_t range is undefined, so the clamp must come first:
  // "1e10" gives 2147483647.
  return static_cast<int32_t>(std::clamp<double>(value, INT32_MIN, INT32_MAX));
}

std::string Str(double value) {
  return PrintG(value, 7);
}
std::string CStr(double value) {
  return PrintG(value, 15);
}

std::string Hex(int64_t value) {
  uint64_t v = static_cast<uint64_t>(value);
  // Negative values that fit 32 bits print as 8 digits, -1 as FFFFFFFF; lower ones keep all 16.
  if (value < 0 && value >= INT32_MIN) v &= 0xFFFFFFFFu;
  char buf[24];
  std::snprintf(buf, sizeof buf, "%llX", static_cast<unsigned long long>(v));
  return buf;
}

std::string Format(double value, std::string_view pattern) {
  if (std::isnan(value)) return "NAN";
  if (std::isinf(value)) return value < 0 ? "-INF" : "INF";
  // Up to three sections: positive;negative;zero.
  std::string_view sections[3];
  int count = 0;
  size_t from = 0;
  for (size_t i = 0; i <= pattern.size() && count < 3; ++i) {
    // The round at i == pattern.size() closes the last section, so an empty pattern still yields
    // one, which is empty.
    if (i == pattern.size() || (pattern[i] == ';' && (i == 0 || pattern[i - 1] != '\\'))) {
      sections[count++] = pattern.substr(from, i - from);
      from = i + 1;
    }
  }
  if (count == 3 && value == 0.0) return FormatSection(value, sections[2], false);
  // The section gets the magnitude and no automatic sign, so it supplies its own marks: -5 with
  // "0;(0)" prints "(5)".
  if (count >= 2 && value < 0) return FormatSection(-value, sections[1], false);
  return FormatSection(value, sections[0], true);
}

}  // namespace pf
