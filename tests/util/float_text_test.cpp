/*
 * Checks FloatToStrG and the parsers. FloatToStrG prints a double with a given number of
 * significant digits, 15 by default as the cases show, drops trailing zeros, and switches to "E"
 * notation for large or small magnitudes. TryStrToFloat and StrToFloatDef accept either '.' or ','
 * as the decimal separator. The round-trip test ties formatting to parsing, and CommaLocaleTest
 * checks that neither follows LC_NUMERIC.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>
#include <string>

#include "util/string_utils.h"

namespace quenlar {
namespace {

struct FormatCase {
  double value;
  const char* expected;
};

// Plain notation covers 1E-5 up to below 1E15, so 0.00001 stays plain while 9.9E-6 and 1E15
// switch. Positive exponents carry no sign, and exponents have no leading zeros.
const FormatCase kFormatCases[] = {
    {1.95, "1.95"},
    {5.0 / 1440, "0.00347222222222222"},
    {14.0 / 1440, "0.00972222222222222"},
    {0.5, "0.5"},
    {1, "1"},
    {0, "0"},
    {-0.0, "0"},
    {10, "10"},
    {-10, "-10"},
    {-1.5, "-1.5"},
    {100, "100"},
    {123456789012345, "123456789012345"},
    {999999999999999, "999999999999999"},
    {1e15, "1E15"},
    {1234567890123456, "1.23456789012346E15"},
    {1e20, "1E20"},
    {-1e20, "-1E20"},
    {0.1, "0.1"},
    {0.1 + 0.2, "0.3"},
    {1.0 / 3, "0.333333333333333"},
    {2.0 / 3, "0.666666666666667"},
    {0.0001, "0.0001"},
    {0.00001, "0.00001"},
    {0.000015, "0.000015"},
    {0.0000099, "9.9E-6"},
    {0.000001, "1E-6"},
    {1.5e-6, "1.5E-6"},
    {-1.5e-6, "-1.5E-6"},
    {1e-300, "1E-300"},
    {123.456, "123.456"},
    {1e308, "1E308"},
};

TEST(FloatToStrGTest, GeneralFormat) {
  for (const FormatCase& c : kFormatCases) {
    EXPECT_EQ(FloatToStrG(c.value), c.expected) << c.value;
  }
}

TEST(FloatToStrGTest, OtherPrecisionsAndSpecialValues) {
  EXPECT_EQ(FloatToStrG(1.0 / 3, 4), "0.3333");
  EXPECT_EQ(FloatToStrG(12345, 4), "1.235E4");
  EXPECT_EQ(FloatToStrG(1234, 4), "1234");
  // 0.125 is exact in binary, so rounding it to 2 digits is a true tie, and the tie goes away from
  // zero.
  EXPECT_EQ(FloatToStrG(0.125, 2), "0.13");  // an exact tie rounds away from zero
  EXPECT_EQ(FloatToStrG(-0.125, 2), "-0.13");
  EXPECT_EQ(FloatToStrG(1.005, 3), "1");  // 1.005 is stored just below the tie
  EXPECT_EQ(FloatToStrG(9.9999, 3), "10");
  // Rounding 99999.5 to 5 digits gives 100000, which needs 6 digits, so the output switches to
  // exponent form "1E5".
  EXPECT_EQ(FloatToStrG(99999.5, 5), "1E5");
  // At 3 digits, 0.0000099999999 rounds to 1.00E-5, which lies in the plain range, so the notation
  // is chosen after rounding.
  EXPECT_EQ(FloatToStrG(0.0000099999999, 3), "0.00001");
  EXPECT_EQ(FloatToStrG(0.1, 17), "0.10000000000000001");
  EXPECT_EQ(FloatToStrG(std::numeric_limits<double>::quiet_NaN()), "NAN");
  EXPECT_EQ(FloatToStrG(std::numeric_limits<double>::infinity()), "INF");
  EXPECT_EQ(FloatToStrG(-std::numeric_limits<double>::infinity()), "-INF");
}

TEST(FloatToStrGTest, FormattedValuesParseBack) {
  for (const FormatCase& c : kFormatCases) {
    double parsed = 0;
    ASSERT_TRUE(TryStrToFloat(c.expected, parsed)) << c.expected;
    // The tolerance is relative, at 1e-14 of the value, because 15 digits cannot hold every double
    // exactly. For 0 the tolerance is 0, so zero must parse exactly.
    EXPECT_NEAR(parsed, c.value, std::fabs(c.value) * 1e-14) << c.expected;
  }
}

struct ParseCase {
  const char* text;
  bool ok;
  double value;
};

TEST(TryStrToFloatTest, AcceptsBothSeparators) {
  const ParseCase cases[] = {
      {"1.5", true, 1.5},
      {"1,5", true, 1.5},
      {"-1,25", true, -1.25},
      {"+2.5", true, 2.5},
      {"  3.75\t", true, 3.75},
      {"10", true, 10},
      {"1E3", true, 1000},
      {"1e-3", true, 0.001},
      {"1.5E+2", true, 150},
      {"1,5e2", true, 150},
      {".5", true, 0.5},
      {",5", true, 0.5},
      {"5.", true, 5},
      {"-0", true, 0},
      {"0,00347222222222222", true, 0.00347222222222222},
  };
  for (const ParseCase& c : cases) {
    double value = -999;
    ASSERT_TRUE(TryStrToFloat(c.text, value)) << c.text;
    EXPECT_EQ(value, c.value) << c.text;  // correctly rounded, like the literal
  }
}

TEST(TryStrToFloatTest, RejectsGarbage) {
  // Rejected inputs include mixed or repeated separators, a dangling exponent, spelled-out inf and
  // nan (even though FloatToStrG prints them), hex, and a value that overflows.
  const char* const cases[] = {"abc",  "1.2.3", "",    " ",    "1,2,3", "1.2,3", "1.5x",
                               "x1.5", "1e",    "1e+", "--1",  "+-1",   "-",     ".",
                               ",",    "inf",   "nan", "-inf", "1 5",   "0x10",  "1e999"};
  for (const char* text : cases) {
    double value = 42;
    EXPECT_FALSE(TryStrToFloat(text, value)) << text;
    // A failed parse must leave the output argument untouched.
    EXPECT_EQ(value, 42) << "value changed on failure: " << text;
  }
  EXPECT_EQ(StrToFloatDef("junk", 2.5), 2.5);
  EXPECT_EQ(StrToFloatDef("7,5", 2.5), 7.5);
}

// Formatting and parsing must not follow a comma locale an embedding program may set.
class CommaLocaleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The name is copied into a string because the pointer setlocale returns can be overwritten by
    // the next setlocale call.
    saved_ = std::setlocale(LC_NUMERIC, nullptr);
    // Two common spellings of the locale name are tried, and the test is skipped when neither is
    // installed.
    if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8") == nullptr &&
        std::setlocale(LC_NUMERIC, "de_DE") == nullptr) {
      GTEST_SKIP() << "German locale not installed";
    }
  }
  void TearDown() override { std::setlocale(LC_NUMERIC, saved_.c_str()); }

 private:
  std::string saved_;
};

TEST_F(CommaLocaleTest, DotStaysTheSeparator) {
  EXPECT_EQ(FloatToStrG(1.95), "1.95");
  EXPECT_EQ(FloatToStrG(1.5e-6), "1.5E-6");
  double value = 0;
  ASSERT_TRUE(TryStrToFloat("1.5", value));
  EXPECT_EQ(value, 1.5);
  ASSERT_TRUE(TryStrToFloat("2,5", value));
  EXPECT_EQ(value, 2.5);
}

}  // namespace
}  // namespace quenlar
