/*
 * Checks pf::Date against a fake clock, so that no result depends on the real time or zone.
 * ScopedClock installs the clock that Date, Ticks and Microseconds read, and puts the former one
 * back when it goes out of scope. The remaining tests cover calendar arithmetic, the count of
 * seconds from 1904, offsets and the text formats.
 */
#include "platform/core/Date.h"

#include <gtest/gtest.h>

#include "platform/core/Clock.h"

namespace {

class DateTest : public ::testing::Test {
 protected:
  DateTest() : installed_(clock_) {}
  // The clock is declared before the guard that installs it, so it is built first and is still
  // alive when the guard takes it out again.
  pf::FakeClock clock_;
  pf::ScopedClock installed_;
};

TEST_F(DateTest, NowComesFromTheInstalledClockInTheLocalZone) {
  clock_.SetNowUnixSeconds(784111777);  // 1994-11-06 08:49:37 GMT, a Sunday
  clock_.SetLocalOffsetSeconds(9 * 3600);
  pf::Date d;
  EXPECT_EQ(d.Year(), 1994);
  EXPECT_EQ(d.Month(), 11);
  EXPECT_EQ(d.Day(), 6);
  // 08:49 GMT plus nine hours is 17:49 on the same day.
  EXPECT_EQ(d.Hour(), 17);
  EXPECT_EQ(d.Minute(), 49);
  EXPECT_EQ(d.Second(), 37);
  EXPECT_EQ(d.DayOfWeek(), 1);
  // January to October of 1994 have 304 days, and six more make 310.
  EXPECT_EQ(d.DayOfYear(), 310);
  EXPECT_DOUBLE_EQ(d.GMTOffset(), 9.0);
  EXPECT_EQ(d.UnixSeconds(), 784111777);
}

TEST_F(DateTest, TicksAndMicrosecondsFollowTheClock) {
  int64_t t0 = pf::Ticks();
  double m0 = pf::Microseconds();
  clock_.AdvanceMs(1000);
  EXPECT_EQ(pf::Ticks() - t0, 60);
  EXPECT_DOUBLE_EQ(pf::Microseconds() - m0, 1e6);
  // A tick is a sixtieth of a second, about 16666.67 microseconds, so the count must stay at 60.
  clock_.AdvanceMicros(16666);  // just under one tick
  EXPECT_EQ(pf::Ticks() - t0, 60);
}

TEST(DateClock, ScopedClockRestoresTheOuterClock) {
  pf::FakeClock outer, inner;
  outer.SetNowUnixSeconds(0);
  inner.SetNowUnixSeconds(86400);
  pf::ScopedClock a(outer);
  {
    pf::ScopedClock b(inner);
    EXPECT_EQ(pf::Date().UnixSeconds(), 86400);
  }
  EXPECT_EQ(pf::Date().UnixSeconds(), 0);
}

TEST_F(DateTest, FieldsRollOverLikeACalendar) {
  // Fields out of range carry into the next larger one, in both directions. Month 0 of 2024 is
  // December 2023 and 90 minutes are 01:30, which gives 2023-12-15 01:30:00.
  struct Case {
    int y, mo, d, h, mi, s;
    const char* expected;
  } cases[] = {
      {2023, 13, 1, 0, 0, 0, "2024-01-01 00:00:00"},
      {2024, 3, 0, 0, 0, 0, "2024-02-29 00:00:00"},  // leap year
      {2023, 3, 0, 0, 0, 0, "2023-02-28 00:00:00"},
      {1900, 2, 29, 0, 0, 0, "1900-03-01 00:00:00"},  // no leap day in 1900
      {2000, 2, 29, 24, 0, 0, "2000-03-01 00:00:00"},
      {2024, 1, 1, 0, 0, -1, "2023-12-31 23:59:59"},
      {2024, 0, 15, 0, 90, 0, "2023-12-15 01:30:00"},
  };
  for (const Case& c : cases) {
    pf::Date d(c.y, c.mo, c.d, c.h, c.mi, c.s);
    EXPECT_EQ(d.SQLDateTime(), c.expected) << c.y << "-" << c.mo << "-" << c.d;
  }
  pf::Date d(2024, 1, 31);
  d.SetMonth(2);  // 31 February is 2 March
  EXPECT_EQ(d.SQLDate(), "2024-03-02");
  d.SetYear(2023);
  // The date is now 2 March 2023, so the day becomes 32, one past the end of March.
  d.SetDay(d.Day() + 30);
  EXPECT_EQ(d.SQLDate(), "2023-04-01");
}

// Sunday is 1 and Saturday is 7. The last case lies before 1970, where the day count is negative
// and must still give a weekday in that range.
TEST_F(DateTest, DayOfWeekCountsFromSunday) {
  struct Case {
    int y, mo, d, dow;
  } cases[] = {{1970, 1, 1, 5}, {2000, 1, 1, 7}, {2024, 1, 7, 1}, {1969, 12, 31, 4}};
  for (const Case& c : cases) {
    EXPECT_EQ(pf::Date(c.y, c.mo, c.d).DayOfWeek(), c.dow) << c.y << "-" << c.mo << "-" << c.d;
  }
}

TEST_F(DateTest, TotalSecondsCountWallTimeFrom1904) {
  clock_.SetLocalOffsetSeconds(9 * 3600);
  // The nine-hour offset must not show up here, because the count follows the wall time and not
  // the moment.
  EXPECT_DOUBLE_EQ(pf::Date(1904, 1, 1).TotalSeconds(), 0);
  pf::Date d(1904, 1, 2, 0, 0, 1);
  EXPECT_DOUBLE_EQ(d.TotalSeconds(), 86401);
  d.SetTotalSeconds(3600);
  EXPECT_EQ(d.SQLDateTime(), "1904-01-01 01:00:00");
  EXPECT_DOUBLE_EQ(d.GMTOffset(), 9.0);
}

TEST_F(DateTest, ChangingTheOffsetKeepsTheMoment) {
  pf::Date d = pf::Date::FromUnixSeconds(784111777, 0);
  EXPECT_EQ(d.Hour(), 8);
  // Five and a half hours back from 08:49:37 is 03:19:37.
  d.SetGMTOffset(-5.5);
  EXPECT_EQ(d.UnixSeconds(), 784111777);
  EXPECT_EQ(d.SQLDateTime(), "1994-11-06 03:19:37");
  EXPECT_DOUBLE_EQ(d.GMTOffset(), -5.5);
}

TEST_F(DateTest, Texts) {
  pf::Date d(2024, 1, 5, 8, 4, 3);
  EXPECT_EQ(d.SQLDate(), "2024-01-05");
  EXPECT_EQ(d.SQLDateTime(), "2024-01-05 08:04:03");
  EXPECT_EQ(d.ShortDate(), "2024/01/05");
  // The long form writes month and day without leading zeros, unlike the short form.
  EXPECT_EQ(d.LongDate(), "2024年1月5日 金曜日");
  EXPECT_EQ(d.ShortTime(), "08:04");
  EXPECT_EQ(d.LongTime(), "08:04:03");
}

}  // namespace
