/*
 * Checks the lab's text parsers and validators against tables of good and bad input: dotted-quad
 * addresses, which addresses count as lab hosts, colon-form MAC addresses, date-times, computer
 * and safe names, and clean UTF-8 text. Where a parse succeeds, the matching formatter is checked
 * to write the canonical text back, so parsing and formatting must agree on one form.
 */
#include "lab/lab_text.h"

#include <gtest/gtest.h>

namespace quenlar {
namespace {

TEST(LabAddress, ParsesOnlyStrictDottedQuads) {
  struct TCase {
    const char* text;
    bool valid;
    std::uint32_t value;
  };
  const TCase cases[] = {
      {"127.1.0.2", true, 0x7F010002},
      {"0.0.0.0", true, 0},
      {"255.255.255.255", true, 0xFFFFFFFF},
      {"127.1.0", false, 0},
      {"127.1.0.2.", false, 0},
      {"127.1.0.256", false, 0},
      {"127.01.0.2", false, 0},
      {" 127.1.0.2", false, 0},
      {"127.1.0.-2", false, 0},
      {"", false, 0},
      {"127.1.0.2x", false, 0},
      {"1271.0.0.2", false, 0},
  };
  for (const TCase& c : cases) {
    // Seeded with a nonzero value so a valid parse is seen to overwrite it; for refused input the
    // value is not checked.
    std::uint32_t value = 12345;
    EXPECT_EQ(ParseLabAddress(c.text, value), c.valid) << c.text;
    if (c.valid) {
      EXPECT_EQ(value, c.value) << c.text;
      // Every valid case is already in canonical form, so formatting must give back the exact
      // input: 0x7F010002 formats as 127.1.0.2.
      EXPECT_EQ(FormatLabAddress(value), c.text);
    }
  }
}

TEST(LabAddress, HostAddressesStayInLoopbackButNeverThisComputer) {
  struct TCase {
    std::uint32_t address;
    bool host;
  };
  const TCase cases[] = {{0x7F010005, true},  {0x7F000001, false}, {0x0A000001, false},
                         {0x7F010000, false}, {0x7F0100FF, false}, {0x7FFE0102, true},
                         {0x80000001, false}};
  for (const TCase& c : cases) {
    EXPECT_EQ(IsLabHostAddress(c.address), c.host) << FormatLabAddress(c.address);
  }
}

TEST(LabMac, ParsesColonFormAndWritesUpperCase) {
  std::uint64_t mac = 0;
  // Mixed-case hex is accepted, and the six octets pack in order into the low 48 bits.
  ASSERT_TRUE(ParseLabMac("00:1a:2B:3c:4D:5e", mac));
  EXPECT_EQ(mac, 0x001A2B3C4D5Eull);
  EXPECT_EQ(FormatLabMac(mac), "00:1A:2B:3C:4D:5E");
  for (const char* bad : {"00-1A-2B-3C-4D-5E", "00:1A:2B:3C:4D", "00:1A:2B:3C:4D:5G",
                          "00:1A:2B:3C:4D:5E:", "001A2B3C4D5E"}) {
    EXPECT_FALSE(ParseLabMac(bad, mac)) << bad;
  }
}

TEST(LabDateTime, RefusesImpossibleDates) {
  TLabDateTime value;
  // 2012 is a leap year, so 29 February is accepted and formats back unchanged.
  ASSERT_TRUE(ParseLabDateTime("2012-02-29 23:59:59", value));
  EXPECT_EQ(FormatLabDateTime(value), "2012-02-29 23:59:59");
  for (const char* bad : {"2011-02-29 10:00:00", "2011-13-01 10:00:00", "2011-01-01 24:00:00",
                          "2011-1-01 10:00:00", "2011-01-01T10:00:00", "1600-01-01 00:00:00"}) {
    EXPECT_FALSE(ParseLabDateTime(bad, value)) << bad;
  }
}

TEST(LabNames, ComputerAndSafeNames) {
  EXPECT_TRUE(IsLabComputerName("PC-01_a"));
  EXPECT_FALSE(IsLabComputerName("-PC"));
  EXPECT_FALSE(IsLabComputerName("ABCDEFGHIJKLMNOP"));  // 16 characters
  EXPECT_FALSE(IsLabComputerName("PC.LAB"));
  EXPECT_FALSE(IsLabComputerName("../PC"));
  EXPECT_TRUE(IsLabSafeName("Print Spooler", 256));
  // Refused: dot pairs anywhere, either path separator, a leading or trailing space, the empty
  // name and control characters.
  for (const char* bad : {"..", "a..b", "a/b", "a\\b", " lead", "trail ", "", "tab\x01"}) {
    EXPECT_FALSE(IsLabSafeName(bad, 256)) << bad;
  }
  // The second argument is the length limit: 257 characters exceed 256.
  EXPECT_FALSE(IsLabSafeName(std::string(257, 'a'), 256));
}

TEST(LabCleanText, RefusesControlCharactersAndBrokenUtf8) {
  EXPECT_TRUE(IsLabCleanText("Caf\xC3\xA9 \xE2\x84\xA2\ttab"));
  // The refused inputs cover raw control characters, truncated sequences and byte sequences that
  // are not well-formed UTF-8.
  for (const char* bad :
       {"a\x01", "a\x7F", "\xC3", "\xC0\xAF", "\xED\xA0\x80", "\xC2\x85", "\xFF", "\xE2\x84"}) {
    // PrintToString escapes the raw bytes so a failure message stays readable.
    EXPECT_FALSE(IsLabCleanText(bad)) << testing::PrintToString(std::string(bad));
  }
}

}  // namespace
}  // namespace quenlar
