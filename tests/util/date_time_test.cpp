/*
 * Pins down the serial date-time model: a value counts days from 1899-12-30 and carries the time
 * as a fraction of a day, on the proleptic Gregorian calendar from year 1 to 9999. Known serials
 * are checked both ways, and every day across four centuries and every minute of one day must
 * round-trip. Out-of-range fields and non-finite or far-off values must raise EConvertError.
 * Further tests cover negative values, day of week, differences, the millisecond tolerance of
 * comparison, and Now following an installed test clock.
 */
#include "util/date_time.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <limits>

#include "util/clock_for_tests.h"
#include "util/exception.h"

namespace quenlar {
namespace {

// A date and the serial it must encode to; the invalid cases leave serial at 0 and never read it.
struct DateCase {
  int year, month, day;
  double serial;
};

TEST(EncodeDateTest, KnownSerials) {
  // 1900 has no 29 February, so 1900-03-01 is 2 + 31 + 28 = 61. 2000 has one, so 2000-02-29 is
  // 36585 and 2000-03-01 is 36586.
  const DateCase cases[] = {
      {1899, 12, 30, 0},    {1899, 12, 31, 1},    {1900, 1, 1, 2},     {1900, 3, 1, 61},
      {2000, 1, 1, 36526},  {2000, 2, 29, 36585}, {2000, 3, 1, 36586}, {1970, 1, 1, 25569},
      {1899, 12, 29, -1},   {1800, 1, 1, -36522}, {1, 1, 1, -693593},  {9999, 12, 31, 2958465},
      {2024, 2, 29, 45351}, {2100, 3, 1, 73110},
  };
  for (const DateCase& c : cases) {
    // Whole-day serials are exact doubles, so plain equality needs no tolerance.
    EXPECT_EQ(EncodeDate(c.year, c.month, c.day), c.serial)
        << c.year << "-" << c.month << "-" << c.day;
    int y = 0, m = 0, d = 0;
    DecodeDate(c.serial, y, m, d);
    EXPECT_EQ(y, c.year) << c.serial;
    EXPECT_EQ(m, c.month) << c.serial;
    EXPECT_EQ(d, c.day) << c.serial;
  }
}

TEST(EncodeDateTest, EveryDayRoundTripsAcrossLeapYears) {
  // 1896..2404 covers the 1900 and 2100 non-leap centuries and the 2000 and 2400 leap ones.
  double expected = EncodeDate(1896, 1, 1);
  // expected grows by one per day, so a day EncodeDate skips or doubles fails at that very date.
  for (int year = 1896; year <= 2404; ++year) {
    bool leap = year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
    const int lengths[] = {31, leap ? 29 : 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    for (int month = 1; month <= 12; ++month) {
      for (int day = 1; day <= lengths[month - 1]; ++day) {
        ASSERT_EQ(EncodeDate(year, month, day), expected) << year << "-" << month << "-" << day;
        int y = 0, m = 0, d = 0;
        DecodeDate(expected, y, m, d);
        // Packing into yyyymmdd checks all three fields in one assertion, e.g. 2000-02-29 as
        // 20000229.
        ASSERT_EQ(y * 10000 + m * 100 + d, year * 10000 + month * 100 + day);
        expected += 1;
      }
    }
  }
}

TEST(EncodeDateTest, InvalidDatesRaise) {
  // 1900-02-29 must fail because 1900 divides by 100 but not by 400; years 0 and 10000 lie outside
  // 1 to 9999.
  const DateCase cases[] = {
      {2023, 2, 29, 0}, {1900, 2, 29, 0}, {2000, 2, 30, 0}, {2000, 13, 1, 0}, {2000, 0, 1, 0},
      {2000, 1, 0, 0},  {2000, 4, 31, 0}, {0, 1, 1, 0},     {10000, 1, 1, 0}, {2000, 1, 32, 0},
  };
  for (const DateCase& c : cases) {
    EXPECT_THROW(EncodeDate(c.year, c.month, c.day), EConvertError)
        << c.year << "-" << c.month << "-" << c.day;
  }
}

TEST(EncodeTimeTest, FractionsOfADay) {
  EXPECT_EQ(EncodeTime(0, 0, 0, 0), 0.0);
  EXPECT_EQ(EncodeTime(12, 0, 0, 0), 0.5);
  EXPECT_EQ(EncodeTime(6, 0, 0, 0), 0.25);
  // 23:59:59.999 is 86,399,999 ms; DOUBLE_EQ allows for a fraction that binary cannot hold
  // exactly.
  EXPECT_DOUBLE_EQ(EncodeTime(23, 59, 59, 999), 86399999.0 / kMSecsPerDay);
  EXPECT_DOUBLE_EQ(EncodeTime(0, 1, 0, 0), 1.0 / kMinutesPerDay);
}

TEST(EncodeTimeTest, InvalidTimesRaise) {
  const int cases[][4] = {{24, 0, 0, 0},   {-1, 0, 0, 0}, {0, 60, 0, 0}, {0, 0, 60, 0},
                          {0, 0, 0, 1000}, {0, 0, 0, -1}, {0, -1, 0, 0}};
  for (const auto& c : cases) {
    EXPECT_THROW(EncodeTime(c[0], c[1], c[2], c[3]), EConvertError) << c[0] << ":" << c[1];
  }
}

TEST(DecodeTimeTest, EveryMinuteOfTheDayRoundTrips) {
  for (int hour = 0; hour < 24; ++hour) {
    for (int minute = 0; minute < 60; ++minute) {
      // Edges and middles of the seconds and milliseconds keep the loop at 24 × 60 × 16 = 23,040
      // round trips.
      for (int second : {0, 1, 29, 59}) {
        for (int msec : {0, 1, 500, 999}) {
          double value = EncodeDate(2021, 6, 15) + EncodeTime(hour, minute, second, msec);
          int h = -1, n = -1, s = -1, z = -1;
          DecodeTime(value, h, n, s, z);
          ASSERT_EQ(h, hour);
          ASSERT_EQ(n, minute);
          ASSERT_EQ(s, second);
          ASSERT_EQ(z, msec);
        }
      }
    }
  }
}

TEST(DecodeTimeTest, RoundsToTheNearestMillisecond) {
  int h, n, s, z;
  // Just below midnight rounds into the next day, and the date follows.
  double value = EncodeDate(2020, 12, 31) + (kMSecsPerDay - 0.2) / kMSecsPerDay;
  DecodeTime(value, h, n, s, z);
  EXPECT_EQ(h * 10000000 + n * 100000 + s * 1000 + z, 0);
  int y, m, d;
  DecodeDate(value, y, m, d);
  EXPECT_EQ(y * 10000 + m * 100 + d, 20210101);
  // 10:00 made up from minutes is a hair below 10:00 in binary.
  DecodeTime(600 / kMinutesPerDay, h, n, s, z);
  EXPECT_EQ(h, 10);
  EXPECT_EQ(n, 0);
  EXPECT_EQ(z, 0);
}

TEST(DecodeTest, NegativeValuesTruncateTheDateAndUseTheAbsoluteTime) {
  struct Case {
    double value;
    int year, month, day, hour, minute;
  };
  // -1.25 is 1899-12-29 06:00: the date truncates toward zero to -1 and the time is the 0.25 left
  // over, not 0.75. -0.5 truncates to day 0 at 12:00.
  const Case cases[] = {
      {-1.25, 1899, 12, 29, 6, 0}, {-1.75, 1899, 12, 29, 18, 0},  {-0.5, 1899, 12, 30, 12, 0},
      {-2.0, 1899, 12, 28, 0, 0},  {-36522.5, 1800, 1, 1, 12, 0},
  };
  for (const Case& c : cases) {
    int y, m, d, h, n, s, z;
    DecodeDate(c.value, y, m, d);
    DecodeTime(c.value, h, n, s, z);
    EXPECT_EQ(y, c.year) << c.value;
    EXPECT_EQ(m, c.month) << c.value;
    EXPECT_EQ(d, c.day) << c.value;
    EXPECT_EQ(h, c.hour) << c.value;
    EXPECT_EQ(n, c.minute) << c.value;
  }
  EXPECT_EQ(EncodeDateTime(1899, 12, 29, 6, 0, 0, 0), -1.25);
  EXPECT_EQ(EncodeDateTime(1899, 12, 30, 6, 0, 0, 0), 0.25);
  // So DateOf plus TimeOf gives back the value only when it is not negative: here -1 + 0.25 is
  // -0.75.
  EXPECT_EQ(DateOf(-1.25), -1.0);
  EXPECT_EQ(TimeOf(-1.25), 0.25);
}

TEST(DecodeTest, CorruptValuesRaiseInsteadOfOverflowing) {
  // 3e6 and -7e5 lie beyond 9999-12-31 (2958465) and 0001-01-01 (-693593) from the known serials.
  const double cases[] = {std::numeric_limits<double>::quiet_NaN(),
                          std::numeric_limits<double>::infinity(),
                          1e300,
                          -1e300,
                          3e6,
                          -7e5};
  for (double value : cases) {
    int a, b, c, d;
    EXPECT_THROW(DecodeDate(value, a, b, c), EConvertError) << value;
    EXPECT_THROW(DecodeTime(value, a, b, c, d), EConvertError) << value;
    EXPECT_THROW(FormatDateTime("yyyy", value), EConvertError) << value;
  }
}

TEST(DayOfWeekTest, KnownDays) {
  // Sunday is 1 and Saturday 7.
  EXPECT_EQ(DayOfWeek(0), 7);                        // 1899-12-30, Saturday
  EXPECT_EQ(DayOfWeek(EncodeDate(2000, 1, 1)), 7);   // Saturday
  EXPECT_EQ(DayOfWeek(EncodeDate(2024, 3, 10)), 1);  // Sunday
  EXPECT_EQ(DayOfWeek(EncodeDate(2024, 3, 11) + 0.9), 2);
  EXPECT_EQ(DayOfWeek(EncodeDate(1899, 12, 29)), 6);  // Friday
  // -1.5 truncates to 1899-12-29, a Friday.
  EXPECT_EQ(DayOfWeek(-1.5), 6);
  EXPECT_EQ(DayOfWeek(EncodeDate(1, 1, 1)), 2);  // Monday, proleptic Gregorian
}

TEST(DateOfTimeOfTest, SplitAValue) {
  double value = EncodeDateTime(2022, 8, 9, 17, 45, 30, 250);
  EXPECT_EQ(DateOf(value), EncodeDate(2022, 8, 9));
  // Compared within a millisecond, because the split-off time can differ from EncodeTime in its
  // last bits.
  EXPECT_EQ(CompareDateTime(TimeOf(value), EncodeTime(17, 45, 30, 250)), 0);
  EXPECT_EQ(CompareDateTime(DateOf(value) + TimeOf(value), value), 0);
}

TEST(BetweenTest, MillisecondsAndSeconds) {
  double base = EncodeDateTime(2023, 1, 1, 0, 0, 0, 0);
  double later = base + EncodeTime(0, 0, 10, 0);
  EXPECT_EQ(MilliSecondsBetween(base, later), 10000);
  // Differences are absolute, so argument order does not matter.
  EXPECT_EQ(MilliSecondsBetween(later, base), 10000);
  EXPECT_EQ(SecondsBetween(later, base), 10);
  // Part seconds are dropped: 10.999 s counts as 10.
  EXPECT_EQ(SecondsBetween(base, base + EncodeTime(0, 0, 10, 999)), 10);
  EXPECT_EQ(SecondsBetween(base, base + 1), 86400);
  EXPECT_EQ(MilliSecondsBetween(base, base + 10 / kMinutesPerDay), 600000);
  EXPECT_EQ(MilliSecondsBetween(base, base), 0);
}

TEST(CompareDateTimeTest, WithinAMillisecondIsEqual) {
  double base = EncodeDateTime(2023, 5, 5, 12, 0, 0, 0);
  const double oneMs = 1.0 / kMSecsPerDay;
  EXPECT_EQ(CompareDateTime(base, base), 0);
  // 0.4 ms apart compares equal; 2 ms apart does not.
  EXPECT_EQ(CompareDateTime(base, base + oneMs * 0.4), 0);
  EXPECT_EQ(CompareDateTime(base, base + oneMs * 2), -1);
  EXPECT_EQ(CompareDateTime(base + oneMs * 2, base), 1);
  EXPECT_EQ(CompareDateTime(base, base + 1), -1);
}

TEST(ClockOverrideTest, NowAndDateFollowTheTestClockWhileItIsInstalled) {
  double fixed = EncodeDateTime(2019, 7, 4, 13, 14, 15, 16);
  {
    TTestClockScope clock(fixed);
    EXPECT_EQ(Now(), fixed);
    EXPECT_EQ(Date(), EncodeDate(2019, 7, 4));
  }
  // With the scope gone, Now follows the system clock again, which these bounds check only
  // roughly.
  EXPECT_GT(Now(), EncodeDate(2020, 1, 1));
  EXPECT_LT(Now(), EncodeDate(2200, 1, 1));
}

TEST(ClockOverrideTest, SystemClockAgreesWithTheUnixClock) {
  double now = Now();
  std::int64_t unixNow = static_cast<std::int64_t>(std::time(nullptr));
  // Five seconds of slack cover the gap between the two reads and whole-second truncation.
  EXPECT_LE(std::llabs(UnixFromDateTime(now) - unixNow), 5);
}

}  // namespace
}  // namespace quenlar
