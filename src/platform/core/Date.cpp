/*
 * Converts between a moment, held as Unix seconds plus a zone offset, and calendar fields. Split
 * adds the offset and breaks the sum into fields; Join goes back, rolling over fields that are out
 * of range and asking the installed Clock for the offset. The setters run Split, change one field
 * and run Join, while the text methods format what Split gives.
 */
#include "platform/core/Date.h"

#include <cmath>
#include <cstdio>

#include "platform/core/Clock.h"

namespace pf {

namespace {

// Rounds down where C++ division rounds toward zero, which dates before 1970 need: second -1 gives
// day -1 and, through FloorMod, second 86399 of that day.
int64_t FloorDiv(int64_t a, int64_t b) {
  return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}
int64_t FloorMod(int64_t a, int64_t b) {
  return a - FloorDiv(a, b) * b;
}

// Proleptic Gregorian calendar, days since 1970-01-01.
int64_t DaysFromCivil(int64_t y, int64_t m, int64_t d) {
  // Years run from March here, so January and February belong to the year before and a leap day
  // comes last.
  y -= m <= 2;
  const int64_t era = FloorDiv(y, 400);
  const int64_t yoe = y - era * 400;
  // Days before the month, counted from March: 0 for March, 155 / 5 = 31 for April, 308 / 5 = 61
  // for May.
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // 400 years have 146097 days; 719468 is the distance from 0000-03-01 to 1970-01-01.
  return era * 146097 + doe - 719468;
}

void CivilFromDays(int64_t z, int64_t& y, int& m, int& d) {
  z += 719468;
  const int64_t era = FloorDiv(z, 146097);
  const int64_t doe = z - era * 146097;
  // Takes out the leap days before dividing. The last term matters on the era's last day: 146096 -
  // 100 + 4 - 1 = 145999 gives year 399, where 146000 would give 400.
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  y = yoe + era * 400 + (m <= 2);
}

constexpr int64_t kSecondsFrom1904To1970 = 2082844800;

// The local offset that makes `wall` (local seconds) a real moment; near a change of offset
// the second guess settles it.
int LocalOffsetForWall(int64_t wall) {
  const Clock& clock = Clock::Current();
  // The clock takes a moment, not a wall time, so the first lookup reads `wall` as if it were GMT.
  int offset = clock.LocalOffsetSeconds(wall);
  return clock.LocalOffsetSeconds(wall - offset);
}

// `format` must take one %lld, then two %d; text beyond 63 bytes is cut.
std::string Printf(const char* format, long long a, int b, int c) {
  char buf[64];
  std::snprintf(buf, sizeof buf, format, a, b, c);
  return buf;
}

}  // namespace

Date::Date() {
  const Clock& clock = Clock::Current();
  unix_ = FloorDiv(clock.NowUnixMicros(), 1000000);
  offsetSeconds_ = clock.LocalOffsetSeconds(unix_);
}

Date::Date(int year, int month, int day, int hour, int minute, int second) {
  Join(Fields{year, month, day, hour, minute, second});
}

Date Date::FromUnixSeconds(int64_t seconds) {
  return Date(seconds, Clock::Current().LocalOffsetSeconds(seconds));
}

Date Date::FromUnixSeconds(int64_t seconds, double gmtOffsetHours) {
  // Rounds to whole seconds, so a fraction such as 5.75 hours becomes exactly 20700.
  return Date(seconds, static_cast<int>(std::lround(gmtOffsetHours * 3600)));
}

Date::Fields Date::Split() const {
  const int64_t wall = unix_ + offsetSeconds_;
  const int64_t days = FloorDiv(wall, 86400);
  const int64_t secs = FloorMod(wall, 86400);
  Fields f{};
  CivilFromDays(days, f.year, f.month, f.day);
  f.hour = static_cast<int>(secs / 3600);
  f.minute = static_cast<int>(secs / 60 % 60);
  f.second = static_cast<int>(secs % 60);
  return f;
}

// Rolls fields over like a calendar, then finds the moment in the local zone.
void Date::Join(const Fields& f) {
  // Counts months from zero so that division carries the year: month 13 of 2023 is 24288, which
  // gives 2024 and month 1.
  const int64_t months = f.year * 12 + (f.month - 1);
  const int64_t y = FloorDiv(months, 12);
  const int64_t m = FloorMod(months, 12) + 1;
  // The day is added as a distance from the 1st, so February 31 of 2024 becomes March 2.
  const int64_t wall = DaysFromCivil(y, m, 1) * 86400 + (int64_t{f.day} - 1) * 86400 +
                       int64_t{f.hour} * 3600 + int64_t{f.minute} * 60 + f.second;
  offsetSeconds_ = LocalOffsetForWall(wall);
  unix_ = wall - offsetSeconds_;
}

int Date::Year() const {
  return static_cast<int>(Split().year);
}
int Date::Month() const {
  return Split().month;
}
int Date::Day() const {
  return Split().day;
}
int Date::Hour() const {
  return Split().hour;
}
int Date::Minute() const {
  return Split().minute;
}
int Date::Second() const {
  return Split().second;
}

int Date::DayOfWeek() const {
  const int64_t days = FloorDiv(unix_ + offsetSeconds_, 86400);
  // Day 0 gives 4 + 1 = 5, Thursday; FloorMod keeps days before 1970 within 1 to 7.
  return static_cast<int>(FloorMod(days + 4, 7)) + 1;  // 1970-01-01 was a Thursday
}

int Date::DayOfYear() const {
  Fields f = Split();
  const int64_t wallDays = FloorDiv(unix_ + offsetSeconds_, 86400);
  return static_cast<int>(wallDays - DaysFromCivil(f.year, 1, 1)) + 1;
}

void Date::SetYear(int v) {
  Fields f = Split();
  f.year = v;
  Join(f);
}
void Date::SetMonth(int v) {
  Fields f = Split();
  f.month = v;
  Join(f);
}
void Date::SetDay(int v) {
  Fields f = Split();
  f.day = v;
  Join(f);
}
void Date::SetHour(int v) {
  Fields f = Split();
  f.hour = v;
  Join(f);
}
void Date::SetMinute(int v) {
  Fields f = Split();
  f.minute = v;
  Join(f);
}
void Date::SetSecond(int v) {
  Fields f = Split();
  f.second = v;
  Join(f);
}

void Date::SetGMTOffset(double hours) {
  offsetSeconds_ = static_cast<int>(std::lround(hours * 3600));
}

double Date::TotalSeconds() const {
  return static_cast<double>(unix_ + offsetSeconds_ + kSecondsFrom1904To1970);
}

// The inverse of TotalSeconds, with any fraction of a second floored away.
void Date::SetTotalSeconds(double seconds) {
  // Keeps this date's zone: the count is wall-clock seconds of that zone.
  unix_ = static_cast<int64_t>(std::floor(seconds)) - kSecondsFrom1904To1970 - offsetSeconds_;
}

std::string Date::SQLDate() const {
  Fields f = Split();
  return Printf("%04lld-%02d-%02d", static_cast<long long>(f.year), f.month, f.day);
}

std::string Date::SQLDateTime() const {
  return SQLDate() + " " + LongTime();
}

std::string Date::ShortDate() const {
  Fields f = Split();
  return Printf("%04lld/%02d/%02d", static_cast<long long>(f.year), f.month, f.day);
}

std::string Date::LongDate() const {
  static const char* const kDays[] = {"日曜日", "月曜日", "火曜日", "水曜日",
                                      "木曜日", "金曜日", "土曜日"};
  Fields f = Split();
  return Printf("%lld年%d月%d日 ", static_cast<long long>(f.year), f.month, f.day) +
         kDays[DayOfWeek() - 1];
}

std::string Date::ShortTime() const {
  Fields f = Split();
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d:%02d", f.hour, f.minute);
  return buf;
}

std::string Date::LongTime() const {
  Fields f = Split();
  return Printf("%02lld:%02d:%02d", f.hour, f.minute, f.second);
}

}  // namespace pf
