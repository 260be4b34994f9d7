/*
 * Checks PutShortString and GetShortString, which store text in a fixed field of maxChars + 1
 * bytes: a length byte, single-byte characters, then zero padding. Put converts UTF-8 to one byte
 * per character, writes '?' for characters it cannot hold, and cuts to both the field size and
 * 255. Get clamps the stored length to both limits and converts back to UTF-8. ShortStringTest
 * puts guard bytes around each field to catch writes outside it.
 */
#include "util/short_string.h"

#include <gtest/gtest.h>

#include <vector>

namespace quenlar {
namespace {

// A field with guard bytes around it, to catch writes past maxChars + 1 bytes.
class ShortStringTest : public ::testing::Test {
 protected:
  static constexpr std::uint8_t kGuard = 0xA5;
  std::vector<std::uint8_t> MakeBuffer(std::size_t maxChars) {
    // The buffer holds kPad guard bytes on each side of the maxChars + 1 field bytes. kPad is
    // declared below, which works because member function bodies see every member of the class.
    return std::vector<std::uint8_t>(maxChars + 1 + 2 * kPad, kGuard);
  }
  void ExpectGuardsIntact(const std::vector<std::uint8_t>& buffer) {
    for (std::size_t i = 0; i < kPad; ++i) {
      EXPECT_EQ(buffer[i], kGuard) << i;
      EXPECT_EQ(buffer[buffer.size() - 1 - i], kGuard) << i;
    }
  }
  static constexpr std::size_t kPad = 8;
};

TEST_F(ShortStringTest, CutsToTheFieldAndZeroPads) {
  struct Case {
    std::size_t maxChars;
    std::string text;
    std::size_t expectedLength;
  };
  const Case cases[] = {
      {255, std::string(300, 'x'), 255},
      {255, std::string(255, 'x'), 255},
      {63, std::string(64, 'y'), 63},
      {63, "short", 5},
      {63, "", 0},
      {1, "ab", 1},
      {0, "abc", 0},
  };
  for (const Case& c : cases) {
    auto buffer = MakeBuffer(c.maxChars);
    std::uint8_t* field = buffer.data() + kPad;
    PutShortString(field, c.maxChars, c.text);
    ExpectGuardsIntact(buffer);
    ASSERT_EQ(field[0], c.expectedLength) << c.maxChars;
    // Every byte after the text, up to index maxChars, must be zero.
    for (std::size_t i = 1 + c.expectedLength; i <= c.maxChars; ++i) {
      ASSERT_EQ(field[i], 0) << "byte " << i;
    }
    EXPECT_EQ(GetShortString(field, c.maxChars), c.text.substr(0, c.expectedLength));
  }
}

TEST_F(ShortStringTest, CountsSingleByteCharacters) {
  // 63 two-byte UTF-8 characters fit a 63-character field once converted.
  std::string accents;
  // 70 two-byte characters make 140 bytes. Only 63 characters fit, so reading back gives the first
  // 126 bytes of UTF-8.
  for (int i = 0; i < 70; ++i) accents += "\xC3\xA9";
  auto buffer = MakeBuffer(63);
  std::uint8_t* field = buffer.data() + kPad;
  PutShortString(field, 63, accents);
  ExpectGuardsIntact(buffer);
  EXPECT_EQ(field[0], 63);
  EXPECT_EQ(field[1], 0xE9);
  EXPECT_EQ(field[63], 0xE9);
  EXPECT_EQ(GetShortString(field, 63), accents.substr(0, 126));

  // The input is a three-byte character, a space and another three-byte character. The last one
  // has no single-byte form and is stored as '?'.
  PutShortString(field, 63, "\xE2\x82\xAC \xE4\xB8\xAD");
  EXPECT_EQ(field[0], 3);
  EXPECT_EQ(field[1], 0x80);
  EXPECT_EQ(field[3], '?');
  EXPECT_EQ(GetShortString(field, 63), "\xE2\x82\xAC ?");
}

TEST_F(ShortStringTest, OverwritesOldContent) {
  auto buffer = MakeBuffer(10);
  std::uint8_t* field = buffer.data() + kPad;
  PutShortString(field, 10, "0123456789");
  // The shorter write zero-fills the rest, so bytes 3..10 lose the old digits.
  PutShortString(field, 10, "ab");
  EXPECT_EQ(field[0], 2);
  for (std::size_t i = 3; i <= 10; ++i) EXPECT_EQ(field[i], 0) << i;
}

TEST_F(ShortStringTest, LengthByteIsClamped) {
  std::vector<std::uint8_t> field(11, 'z');
  field[0] = 200;  // corrupt: larger than the field
  // A length of 200 over a 10-character field reads only 10 characters.
  EXPECT_EQ(GetShortString(field.data(), 10), std::string(10, 'z'));
  field[0] = 3;
  EXPECT_EQ(GetShortString(field.data(), 10), "zzz");
  std::vector<std::uint8_t> wide(300, 'w');
  wide[0] = 255;
  // A length byte holds at most 255, so a 299-character field reads 255.
  EXPECT_EQ(GetShortString(wide.data(), 299), std::string(255, 'w'));
}

TEST_F(ShortStringTest, OversizedFieldStillCountsAtMost255) {
  auto buffer = MakeBuffer(300);
  std::uint8_t* field = buffer.data() + kPad;
  PutShortString(field, 300, std::string(400, 'q'));
  ExpectGuardsIntact(buffer);
  // In a 300-character field the length stops at 255, and bytes 256..300 stay zero.
  EXPECT_EQ(field[0], 255);
  EXPECT_EQ(field[255], 'q');
  for (std::size_t i = 256; i <= 300; ++i) ASSERT_EQ(field[i], 0) << i;
}

}  // namespace
}  // namespace quenlar
