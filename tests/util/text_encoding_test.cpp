/*
 * Tests converting single-byte Windows-1252 text to UTF-8 and back, along with the UTF-8 validity
 * and representability checks. The first test sweeps all 256 bytes, one at a time and then as one
 * string. The second fixes the 0x80–0x9F range and a few other bytes against literal UTF-8 in both
 * directions. The third fixes how the reverse conversion degrades unmappable or malformed input.
 * The last checks strict validation: overlong forms, surrogates, values past the Unicode limit and
 * truncation.
 */
#include "util/text_encoding.h"

#include <gtest/gtest.h>

namespace quenlar {
namespace {

TEST(Cp1252Test, EveryByteRoundTrips) {
  for (int b = 0; b < 256; ++b) {
    std::string byte(1, static_cast<char>(b));
    std::string utf8 = Cp1252ToUtf8(byte);
    EXPECT_TRUE(IsValidUtf8(utf8)) << b;
    EXPECT_TRUE(IsCp1252Representable(utf8)) << b;
    EXPECT_EQ(Utf8ToCp1252(utf8), byte) << b;
    EXPECT_EQ(utf8.size() == 1, b < 0x80) << b;  // ASCII stays one byte, nothing else does
  }
  std::string all;
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  // Converting all bytes as one string checks that adjacent multi-byte sequences are decoded
  // independently and come back in order.
  EXPECT_EQ(Utf8ToCp1252(Cp1252ToUtf8(all)), all);
}

TEST(Cp1252Test, HighControlRangeFollowsTheCodePage) {
  struct Case {
    unsigned char byte;
    const char* utf8;
  };
  const Case cases[] = {
      {0x80, "\u20AC"},   {0x81, "\xC2\x81"}, {0x82, "\u201A"}, {0x83, "\u0192"},
      {0x84, "\u201E"},   {0x85, "\u2026"},   {0x86, "\u2020"}, {0x87, "\u2021"},
      {0x88, "\u02C6"},   {0x89, "\u2030"},   {0x8A, "\u0160"}, {0x8B, "\u2039"},
      {0x8C, "\u0152"},   {0x8D, "\xC2\x8D"}, {0x8E, "\u017D"}, {0x8F, "\xC2\x8F"},
      {0x90, "\xC2\x90"}, {0x91, "\u2018"},   {0x92, "\u2019"}, {0x93, "\u201C"},
      {0x94, "\u201D"},   {0x95, "\u2022"},   {0x96, "\u2013"}, {0x97, "\u2014"},
      {0x98, "\u02DC"},   {0x99, "\u2122"},   {0x9A, "\u0161"}, {0x9B, "\u203A"},
      {0x9C, "\u0153"},   {0x9D, "\xC2\x9D"}, {0x9E, "\u017E"}, {0x9F, "\u0178"},
      {0xA0, "\u00A0"},   {0xE9, "\u00E9"},   {0xFF, "\u00FF"}, {0x41, "A"},
  };
  for (const Case& c : cases) {
    std::string byte(1, static_cast<char>(c.byte));
    EXPECT_EQ(Cp1252ToUtf8(byte), c.utf8) << int(c.byte);
    EXPECT_EQ(Utf8ToCp1252(c.utf8), byte) << int(c.byte);
  }
}

TEST(Cp1252Test, UnmappableAndMalformedBecomeQuestionMarks) {
  struct Case {
    std::string utf8;
    std::string expected;
  };
  // A valid character with no code-page byte becomes a single '?' whatever its length, but each
  // byte of a malformed sequence becomes its own '?'. So a truncated three-byte sequence gives two
  // marks and a four-byte value past the limit gives four.
  const Case cases[] = {
      {"A\u4E2DB", "A?B"},  // CJK has no single-byte form
      {"\U0001F600", "?"},  // 4-byte character
      {"\xC2\x80", "?"},    // U+0080 is not in the code page
      {"\xC2\x9F", "?"},
      {"x\xFFy", "x?y"},             // never valid in UTF-8
      {"\xC3", "?"},                 // truncated
      {"\xE2\x82", "??"},            // truncated three-byte sequence
      {"\x80", "?"},                 // stray continuation byte
      {"\xC0\xAF", "??"},            // overlong '/'
      {"\xED\xA0\x80", "???"},       // UTF-16 surrogate
      {"\xF4\x90\x80\x80", "????"},  // beyond U+10FFFF
      {"caf\xC3\xA9 \xE2\x82\xAC", "caf\xE9 \x80"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Utf8ToCp1252(c.utf8), c.expected) << c.utf8;
  }
}

TEST(Utf8ValidityTest, StrictDecoding) {
  EXPECT_TRUE(IsValidUtf8(""));
  EXPECT_TRUE(IsValidUtf8("plain"));
  EXPECT_TRUE(IsValidUtf8("\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"));
  EXPECT_TRUE(IsValidUtf8("\xF4\x8F\xBF\xBF"));  // U+10FFFF
  EXPECT_FALSE(IsValidUtf8("\xE9t\xE9"));        // Windows-1252 text
  EXPECT_FALSE(IsValidUtf8("\xC0\x80"));
  EXPECT_FALSE(IsValidUtf8("\xE0\x80\x80"));
  EXPECT_FALSE(IsValidUtf8("\xED\xBF\xBF"));
  EXPECT_FALSE(IsValidUtf8("\xF8\x88\x80\x80\x80"));
  EXPECT_FALSE(IsValidUtf8("\xE2\x82"));
  EXPECT_TRUE(IsCp1252Representable("caf\xC3\xA9 \xE2\x82\xAC"));
  EXPECT_FALSE(IsCp1252Representable("\xE4\xB8\xAD"));
  // A lone high byte is not valid UTF-8, so representability also requires valid input and not
  // just mappable characters.
  EXPECT_FALSE(IsCp1252Representable("\xE9"));
}

}  // namespace
}  // namespace quenlar
