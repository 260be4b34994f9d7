/*
 * Checks FormatDateTime's tokens against two fixed instants. A token's letter and repeat count
 * pick the field and width, m means minutes only right after an hour token, an am/pm marker
 * switches hours to a twelve-hour clock, and quoted text is copied unchanged. Further tests walk
 * every month and weekday name, every minute of one day, and dates before the serial epoch.
 */
#include <gtest/gtest.h>

#include "util/date_time.h"

namespace quenlar {
namespace {

// One format string and the exact text it must produce for the afternoon instant.
struct FormatCase {
  const char* format;
  const char* expected;
};

class FormatDateTimeTest : public ::testing::Test {
 protected:
  // Wednesday 5 March 2008, 14:07:09.045
  const double afternoon_ = EncodeDateTime(2008, 3, 5, 14, 7, 9, 45);
  // Sunday 28 December 2025, 00:30:00.000
  const double midnight_ = EncodeDateTime(2025, 12, 28, 0, 30, 0, 0);
};

TEST_F(FormatDateTimeTest, TokensOfTheAfternoon) {
  // Traced on 14:07:09.045: "h:nn am/pm" gives 2:07 pm because hour 14 is past noon. "z" prints
  // the 45 milliseconds unpadded and "zzz" pads them to three digits. An unterminated quote copies
  // the rest of the format as is.
  const FormatCase cases[] = {
      {"yyyymmdd hh:nn:ss", "20080305 14:07:09"},
      {"yyyy-mm-dd hh:nn:ss", "2008-03-05 14:07:09"},
      {"dd/mm/yyyy", "05/03/2008"},
      {"hh:nn", "14:07"},
      {"yy", "08"},
      {"y", "08"},
      {"yyy", "2008"},
      {"m/d/yy", "3/5/08"},
      {"mmm", "Mar"},
      {"mmmm", "March"},
      {"MMMM", "March"},
      {"ddd", "Wed"},
      {"dddd", "Wednesday"},
      {"d mmmm yyyy", "5 March 2008"},
      {"h:n:s", "14:7:9"},
      {"hh:mm", "14:07"},  // m after h means minutes
      {"hh:mm:ss", "14:07:09"},
      {"h mm", "14 07"},
      {"mm hh", "03 14"},  // but not before it
      {"HH:NN:SS", "14:07:09"},
      {"z", "45"},
      {"zzz", "045"},
      {"hh:nn:ss.zzz", "14:07:09.045"},
      {"h:nn am/pm", "2:07 pm"},
      {"h:nn AM/PM", "2:07 PM"},
      {"hh:nn ampm", "02:07 PM"},
      {"h:nn a/p", "2:07 p"},
      {"\"at\" hh:nn", "at 14:07"},
      {"'day' d", "day 5"},
      {"\"hh\" hh", "hh 14"},
      {"yyyy\"unterminated", "2008unterminated"},
      {"", ""},
      {"#-_,", "#-_,"},
      {"hh \"am/pm\"", "14 am/pm"},  // a quoted marker does not switch to 12 hours
  };
  for (const FormatCase& c : cases) {
    EXPECT_EQ(FormatDateTime(c.format, afternoon_), c.expected) << c.format;
  }
}

TEST_F(FormatDateTimeTest, TwelveHourClockAroundMidnightAndNoon) {
  // Hour 0 shows as 12 on the twelve-hour clock, but as 00 without a marker.
  EXPECT_EQ(FormatDateTime("h:nn am/pm", midnight_), "12:30 am");
  EXPECT_EQ(FormatDateTime("hh:nn ampm", midnight_), "12:30 AM");
  EXPECT_EQ(FormatDateTime("hh:nn", midnight_), "00:30");
  // DateOf plus 0.5 is exactly noon, which counts as pm and shows as 12, not 0.
  EXPECT_EQ(FormatDateTime("h:nn am/pm", DateOf(midnight_) + 0.5), "12:00 pm");
  EXPECT_EQ(FormatDateTime("h:nn am/pm", DateOf(midnight_) + EncodeTime(11, 59, 0, 0)), "11:59 am");
  EXPECT_EQ(FormatDateTime("dddd ddd", midnight_), "Sunday Sun");
}

TEST_F(FormatDateTimeTest, MonthAndDayNamesAllTheYear) {
  const char* const longMonths[] = {"January",   "February", "March",    "April",
                                    "May",       "June",     "July",     "August",
                                    "September", "October",  "November", "December"};
  for (int month = 1; month <= 12; ++month) {
    // The first of each month of one year, so only the month name changes.
    double value = EncodeDate(2030, month, 1);
    EXPECT_EQ(FormatDateTime("mmmm", value), longMonths[month - 1]);
    EXPECT_EQ(FormatDateTime("mmm", value), std::string(longMonths[month - 1]).substr(0, 3));
  }
  const char* const days[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                              "Thursday", "Friday", "Saturday"};
  // A Sunday, so adding i days steps through the days array in order.
  double sunday = EncodeDate(2024, 3, 10);
  for (int i = 0; i < 7; ++i) {
    EXPECT_EQ(FormatDateTime("dddd", sunday + i), days[i]);
    EXPECT_EQ(FormatDateTime("ddd", sunday + i), std::string(days[i]).substr(0, 3));
  }
}

TEST_F(FormatDateTimeTest, WholeTimesNeverShowTheSecondBefore) {
  // Times built from minute counts are a hair off in binary; they must still print exactly.
  for (int minutes = 0; minutes < 24 * 60; ++minutes) {
    // Two routes to the same minute: a floating division that may land a hair off, and EncodeTime.
    // ASSERT stops at the first bad minute instead of reporting up to 2,880 failures.
    double fromMinutes = EncodeDate(2017, 10, 29) + minutes / kMinutesPerDay;
    double encoded = EncodeDate(2017, 10, 29) + EncodeTime(minutes / 60, minutes % 60, 0, 0);
    char expected[16];
    std::snprintf(expected, sizeof(expected), "%02d:%02d:00", minutes / 60, minutes % 60);
    ASSERT_EQ(FormatDateTime("hh:nn:ss", fromMinutes), expected);
    ASSERT_EQ(FormatDateTime("hh:nn:ss", encoded), expected);
  }
  EXPECT_EQ(FormatDateTime("hh:nn:ss", EncodeTime(10, 0, 0, 0)), "10:00:00");
}

TEST_F(FormatDateTimeTest, EarlyAndNegativeDates) {
  // Serial 0 is midnight at the epoch; -1.25 is the day before at 06:00, since the time comes from
  // the absolute fraction.
  EXPECT_EQ(FormatDateTime("yyyy-mm-dd hh:nn", 0), "1899-12-30 00:00");
  EXPECT_EQ(FormatDateTime("yyyy-mm-dd hh:nn", -1.25), "1899-12-29 06:00");
  // yyyy pads a three-digit year to four digits.
  EXPECT_EQ(FormatDateTime("yyyy-mm-dd", EncodeDate(999, 1, 2)), "0999-01-02");
  EXPECT_EQ(FormatDateTime("yy", EncodeDate(2005, 1, 1)), "05");
}

}  // namespace
}  // namespace quenlar
