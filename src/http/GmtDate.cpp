#include "http/GmtDate.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "platform/text/Bytes.h"
#include "platform/text/Fields.h"
#include "platform/text/Numbers.h"

namespace myglobal {

namespace {

// A field as a whole number, held to +-kLargestField: a server's "year 1e20" must neither
// convert out of range nor overflow the sums below.
constexpr double kLargestField = 1'000'000;

int64_t Number(std::string_view text) {
  const double value = std::trunc(pf::Val(text));
  if (std::isnan(value)) return 0;
  return static_cast<int64_t>(std::clamp(value, -kLargestField, kLargestField));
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
  std::string text = pf::Lowercase(input);
  int64_t day = Number(pf::NthFieldB(text, " ", 2));
  std::string monthName = pf::NthFieldB(text, " ", 3);
  int64_t month = 1;
  for (size_t i = 0; i < kMonths.size(); ++i)
    if (monthName == kMonths[i]) month = static_cast<int64_t>(i) + 1;
  int64_t year = Number(pf::NthFieldB(text, " ", 4));
  std::string time = pf::NthFieldB(text, " ", 5);
  int64_t seconds = Number(pf::NthFieldB(time, ":", 1)) * 3600 +
                    Number(pf::NthFieldB(time, ":", 2)) * 60 + Number(pf::NthFieldB(time, ":", 3));
  return DaysFromCivil(year, month, day) * 86400 + seconds;
}

pf::Date MG_GetGMT_Date(std::string_view text) {
  return pf::Date::FromUnixSeconds(MG_GetGMT_Seconds(text));
}

}  // namespace myglobal
