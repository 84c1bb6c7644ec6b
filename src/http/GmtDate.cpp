#include "http/GmtDate.h"

#include <array>
#include <string>

#include "http/Ascii.h"

namespace myglobal {

namespace {

std::string_view Field(std::string_view text, char separator, int n) {  // n from 1
  for (int i = 1; i < n; ++i) {
    size_t at = text.find(separator);
    if (at == std::string_view::npos) return {};
    text.remove_prefix(at + 1);
  }
  return text.substr(0, text.find(separator));
}

// The leading decimal number, 0 when none.
int64_t LeadingNumber(std::string_view s) {
  int64_t value = 0;
  for (size_t i = 0; i < s.size() && i < 12 && http::ascii::IsDigit(s[i]); ++i)
    value = value * 10 + (s[i] - '0');
  return value;
}

// Days from 1970-01-01 to a proleptic Gregorian date; month 1..12, any day.
int64_t DaysFromCivil(int64_t y, int64_t m, int64_t d) {
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

}  // namespace

int64_t MG_GetGMT_Seconds(std::string_view input) {
  static constexpr std::array<std::string_view, 12> kMonths = {
      "jan", "feb", "mar", "apr", "may", "jun", "jul", "aug", "sep", "oct", "nov", "dec"};
  std::string text = http::ascii::Lower(input);
  int64_t day = LeadingNumber(Field(text, ' ', 2));
  std::string_view monthName = Field(text, ' ', 3);
  int64_t month = 1;
  for (size_t i = 0; i < kMonths.size(); ++i)
    if (monthName == kMonths[i]) month = static_cast<int64_t>(i) + 1;
  int64_t year = LeadingNumber(Field(text, ' ', 4));
  std::string_view time = Field(text, ' ', 5);
  int64_t seconds = LeadingNumber(Field(time, ':', 1)) * 3600 +
                    LeadingNumber(Field(time, ':', 2)) * 60 + LeadingNumber(Field(time, ':', 3));
  return DaysFromCivil(year, month, day) * 86400 + seconds;
}

}  // namespace myglobal
