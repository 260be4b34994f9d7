/*
 * Checks conversion between Unix seconds and the library's floating date-time values, where day
 * number 25569.0 is 1970-01-01 and the fraction is the time of day. ZoneTest sets TZ and re-reads
 * the zone rules before each zone-dependent conversion, and restores both in TearDown, so results
 * follow the process time zone. The Berlin cases show that DateTimeFromUnix yields local wall time
 * and that UnixFromDateTime reads local time back. Tests that need zone data skip when the zone
 * file is absent.
 */
#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <optional>

#include "scoped_env.h"
#include "util/date_time.h"

namespace quenlar {
namespace {

// Sets TZ for one test and re-reads the zone rules on the way in and out.
class ZoneTest : public ::testing::Test {
 protected:
  void UseZone(const char* zone) {
    env_.emplace("TZ", zone);
    // The C library reads TZ only on tzset, so without this call conversions keep the previous
    // zone.
    tzset();
  }
  void TearDown() override {
    // The variable is restored first and then re-read, so the next test starts with the original
    // zone.
    env_.reset();
    tzset();
  }

 private:
  std::optional<TScopedEnv> env_;
};

struct UnixCase {
  std::int64_t seconds;
  int year, month, day, hour, minute, second;
};

TEST_F(ZoneTest, UtcConversions) {
  UseZone("UTC");
  // Covers a leap day, a time before the epoch and the last second of 2099.
  const UnixCase cases[] = {
      {0, 1970, 1, 1, 0, 0, 0},
      {951782400, 2000, 2, 29, 0, 0, 0},
      {1700000000, 2023, 11, 14, 22, 13, 20},
      {-86400, 1969, 12, 31, 0, 0, 0},
      {4102444799, 2099, 12, 31, 23, 59, 59},
  };
  for (const UnixCase& c : cases) {
    double expected = EncodeDateTime(c.year, c.month, c.day, c.hour, c.minute, c.second, 0);
    double value = DateTimeFromUnix(c.seconds);
    EXPECT_EQ(CompareDateTime(value, expected), 0) << c.seconds;
    EXPECT_EQ(UnixFromDateTime(value), c.seconds);
  }
  EXPECT_EQ(DateTimeFromUnix(0), 25569.0);
  // The second argument is milliseconds, so 500 adds 500 / kMSecsPerDay of a day to the epoch
  // value.
  EXPECT_EQ(CompareDateTime(DateTimeFromUnix(0, 500), 25569.0 + 500 / kMSecsPerDay), 0);
  // Milliseconds outside 0..999 carry into the seconds: (10, -250) equals (9, 750), and (10, 1250)
  // equals (11, 250).
  EXPECT_EQ(CompareDateTime(DateTimeFromUnix(10, -250), DateTimeFromUnix(9, 750)), 0);
  EXPECT_EQ(CompareDateTime(DateTimeFromUnix(10, 1250), DateTimeFromUnix(11, 250)), 0);
}

TEST_F(ZoneTest, BerlinSummerAndWinterTime) {
  if (!std::filesystem::exists("/usr/share/zoneinfo/Europe/Berlin")) GTEST_SKIP() << "no zone data";
  UseZone("Europe/Berlin");
  // 1 Jan 2021 00:00 UTC is 01:00 CET; 1 Jul 2021 00:00 UTC is 02:00 CEST.
  EXPECT_EQ(FormatDateTime("yyyy-mm-dd hh:nn:ss", DateTimeFromUnix(1609459200)),
            "2021-01-01 01:00:00");
  EXPECT_EQ(FormatDateTime("yyyy-mm-dd hh:nn:ss", DateTimeFromUnix(1625097600)),
            "2021-07-01 02:00:00");
  EXPECT_EQ(UnixFromDateTime(EncodeDateTime(2021, 1, 1, 1, 0, 0, 0)), 1609459200);
  EXPECT_EQ(UnixFromDateTime(EncodeDateTime(2021, 7, 1, 2, 0, 0, 0)), 1625097600);
  // Around the spring change (28 Mar 2021, 02:00 CET -> 03:00 CEST) one real hour passes.
  EXPECT_EQ(FormatDateTime("hh:nn", DateTimeFromUnix(1616893200 - 60)), "01:59");
  // Sixty real seconds move the local clock from 01:59 to 03:00, so no local 02:xx time exists on
  // that day.
  EXPECT_EQ(FormatDateTime("hh:nn", DateTimeFromUnix(1616893200)), "03:00");
}

TEST_F(ZoneTest, ZoneChangeMovesTheLocalTime) {
  UseZone("UTC");
  // The UTC value is taken before the skip check, so both values describe the same instant in two
  // zones.
  double utc = DateTimeFromUnix(1609459200);
  if (!std::filesystem::exists("/usr/share/zoneinfo/Europe/Berlin")) GTEST_SKIP() << "no zone data";
  UseZone("Europe/Berlin");
  double berlin = DateTimeFromUnix(1609459200);
  // The same instant read in CET is one hour later as local time: 3,600,000 ms.
  EXPECT_EQ(MilliSecondsBetween(utc, berlin), 3600000);
}

}  // namespace
}  // namespace quenlar
