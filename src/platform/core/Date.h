#pragma once

#include <cstdint>
#include <string>

namespace pf {

// A moment plus the zone it is shown in. Fields are read and written in that zone; writing a
// field keeps the others and rolls over like a calendar (month 13 is January of the next
// year, day 0 the last day of the previous month). Changing GMTOffset keeps the moment and
// moves the fields.
class Date {
 public:
  // Now, in the local zone (both from the installed Clock).
  Date();
  // The given local wall time; month and day count from 1.
  Date(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);
  // A moment in seconds since 1970-01-01 00:00:00 GMT, shown in the local zone.
  static Date FromUnixSeconds(int64_t seconds);
  // The same moment shown with an explicit offset in hours.
  static Date FromUnixSeconds(int64_t seconds, double gmtOffsetHours);

  int Year() const;
  int Month() const;
  int Day() const;
  int Hour() const;
  int Minute() const;
  int Second() const;
  // 1 = Sunday ... 7 = Saturday.
  int DayOfWeek() const;
  // 1 = January 1st.
  int DayOfYear() const;

  void SetYear(int v);
  void SetMonth(int v);
  void SetDay(int v);
  void SetHour(int v);
  void SetMinute(int v);
  void SetSecond(int v);

  // Hours east of GMT (9 for Japan).
  double GMTOffset() const { return offsetSeconds_ / 3600.0; }
  void SetGMTOffset(double hours);

  // Wall-clock seconds of this zone since 1904-01-01 00:00:00, the count the system's dates
  // are compared and stored by.
  double TotalSeconds() const;
  void SetTotalSeconds(double seconds);

  int64_t UnixSeconds() const { return unix_; }

  // "2024-01-05"
  std::string SQLDate() const;
  // "2024-01-05 08:04:03"
  std::string SQLDateTime() const;
  // "2024/01/05"
  std::string ShortDate() const;
  // "2024年1月5日 金曜日"
  std::string LongDate() const;
  // "08:04"
  std::string ShortTime() const;
  // "08:04:03"
  std::string LongTime() const;

  friend bool operator==(const Date& a, const Date& b) { return a.unix_ == b.unix_; }
  friend bool operator<(const Date& a, const Date& b) { return a.unix_ < b.unix_; }

 private:
  struct Fields {
    int64_t year;
    int month, day, hour, minute, second;
  };
  Date(int64_t unix, int offsetSeconds) : unix_(unix), offsetSeconds_(offsetSeconds) {}
  Fields Split() const;
  void Join(const Fields& f);

  int64_t unix_ = 0;
  int offsetSeconds_ = 0;
};

}  // namespace pf
