#include <gtest/gtest.h>

#include "collect/wmi/cim_datetime.h"
#include "collect/wmi/wmi_exception.h"

namespace quenlar {
namespace {

struct TDateCase {
  const char* text;
  TDateTime expected;
};

class CimDateTimeTest : public ::testing::TestWithParam<TDateCase> {};

TEST_P(CimDateTimeTest, Parses) {
  EXPECT_NEAR(CimDateTimeToDateTime(GetParam().text), GetParam().expected, 1e-9) << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P(
    Texts, CimDateTimeTest,
    ::testing::Values(
        // The UTC offset is read but not applied.
        TDateCase{"20080315120000.000000+060", EncodeDateTime(2008, 3, 15, 12, 0, 0, 0)},
        TDateCase{"20080315120000.000000-300", EncodeDateTime(2008, 3, 15, 12, 0, 0, 0)},
        TDateCase{"20080315120000.000000+000", EncodeDateTime(2008, 3, 15, 12, 0, 0, 0)},
        // Digits not given read as 0.
        TDateCase{"20080315******.******+060", EncodeDateTime(2008, 3, 15, 0, 0, 0, 0)},
        TDateCase{"2008031513****.******+000", EncodeDateTime(2008, 3, 15, 13, 0, 0, 0)},
        // Microseconds become whole milliseconds.
        TDateCase{"19991231235958.123999+120", EncodeDateTime(1999, 12, 31, 23, 59, 58, 123)},
        // Intervals: days in characters 1 to 8 plus the time.
        TDateCase{"00000003120000.000000:000", 3.5}, TDateCase{"00000000060000.000000:000", 0.25},
        TDateCase{"00000010000000.000000:000", 10.0},
        // A zero month or day also makes an interval.
        TDateCase{"00000000000000.000000+000", 0.0}));

class CimDateTimeErrorTest : public ::testing::TestWithParam<const char*> {};

TEST_P(CimDateTimeErrorTest, RaisesWithTheText) {
  const std::string text = GetParam();
  try {
    CimDateTimeToDateTime(text);
    FAIL() << "no exception for " << text;
  } catch (const TWmiException& error) {
    EXPECT_EQ(error.Message(), "Invaid date format: " + text);
  }
}

INSTANTIATE_TEST_SUITE_P(Texts, CimDateTimeErrorTest,
                         ::testing::Values("", "2008", "20080315120000.000000",  // no offset
                                           "20080315120000.000000+06",           // short offset
                                           "2008031512000x.000000+060",          // not a digit
                                           "20081315120000.000000+060",          // month 13
                                           "20080230120000.000000+060",          // 30 February
                                           "20080315250000.000000+060",          // hour 25
                                           "20080315120000.000000#060"));        // no sign

}  // namespace
}  // namespace quenlar
