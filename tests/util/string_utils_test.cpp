/*
 * Table-driven tests fix the ASCII-only behaviour of the string helpers: trimming, case folding,
 * case-blind comparison and search, 64-bit integer formatting and parsing, line splitting and
 * replace-all. Each table loop checks every row with EXPECT, so one failing row does not hide the
 * rest, and it streams the input as the failure message.
 */
#include "util/string_utils.h"

#include <gtest/gtest.h>

#include <limits>

namespace quenlar {
namespace {

// Blanks are every byte up to and including the space, so tabs, line ends, 0x01 and NUL are
// trimmed while bytes from 0x80 upward are kept. Trim cuts both ends, TrimLeft only the front and
// TrimRight only the back.
TEST(TrimTest, BlanksAreEverythingUpToSpace) {
  struct Case {
    std::string input, both, left, right;
  };
  // The NUL row is built with an explicit length because a plain literal would end at the first
  // zero byte.
  const Case cases[] = {
      {"  a b  ", "a b", "a b  ", "  a b"},
      {"\t\r\n x \x01", "x", "x \x01", "\t\r\n x"},
      {"", "", "", ""},
      {" \t ", "", "", ""},
      {"abc", "abc", "abc", "abc"},
      {"\xC3\xA9 ", "\xC3\xA9", "\xC3\xA9 ", "\xC3\xA9"},  // UTF-8 bytes are not blanks
      {std::string("\0a\0", 3), "a", std::string("a\0", 2), std::string("\0a", 2)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Trim(c.input), c.both) << c.input;
    EXPECT_EQ(TrimLeft(c.input), c.left) << c.input;
    EXPECT_EQ(TrimRight(c.input), c.right) << c.input;
  }
}

TEST(CaseTest, AsciiFoldingOnly) {
  EXPECT_EQ(UpperCase("abc-XYZ \xC3\xA9"), "ABC-XYZ \xC3\xA9");
  EXPECT_EQ(LowerCase("ABC-xyz @[`{"), "abc-xyz @[`{");
  EXPECT_TRUE(SameText("Server01", "SERVER01"));
  EXPECT_FALSE(SameText("Server01", "Server1"));
  EXPECT_FALSE(SameText("a", "ab"));
  EXPECT_TRUE(SameText("", ""));
}

// CompareText folds both sides to upper case before comparing bytes as unsigned, so letters sort
// before '_' and bytes above 127 sort after 'z'.
TEST(CompareTextTest, OrderIgnoresCase) {
  struct Case {
    const char* a;
    const char* b;
    int sign;
  };
  const Case cases[] = {
      {"abc", "ABC", 0},
      {"abc", "abd", -1},
      {"ABD", "abc", 1},
      {"ab", "abc", -1},
      {"", "", 0},
      {"", "a", -1},
      {"b", "A", 1},
      // Folding goes to upper case, so '_' sorts after the letters.
      {"_", "a", 1},
      {"a_", "aZ", 1},
      // Bytes above 127 compare unsigned.
      {"\xC3\xA9", "z", 1},
  };
  for (const Case& c : cases) {
    int result = CompareText(c.a, c.b);
    // (result > 0) - (result < 0) reduces any magnitude to -1, 0 or 1, so CompareText may return
    // any distance. The reverse call checks that swapping the arguments flips the sign.
    EXPECT_EQ((result > 0) - (result < 0), c.sign) << c.a << " vs " << c.b;
    int reverse = CompareText(c.b, c.a);
    EXPECT_EQ((reverse > 0) - (reverse < 0), -c.sign) << c.b << " vs " << c.a;
  }
}

// ContainsText takes the text first and the searched part second, while StartsText and EndsText
// take the prefix or suffix first and the text second, as the failing "hello!" and "xhello" rows
// show.
TEST(TextSearchTest, ContainsStartsEnds) {
  EXPECT_TRUE(ContainsText("Hello World", "WORLD"));
  EXPECT_TRUE(ContainsText("Hello", ""));
  EXPECT_FALSE(ContainsText("Hello", "world"));
  EXPECT_FALSE(ContainsText("ab", "abc"));
  EXPECT_TRUE(StartsText("HEL", "hello"));
  EXPECT_FALSE(StartsText("hello!", "hello"));
  EXPECT_FALSE(StartsText("ello", "hello"));
  EXPECT_TRUE(EndsText("LO", "hello"));
  EXPECT_FALSE(EndsText("hel", "hello"));
  EXPECT_FALSE(EndsText("xhello", "hello"));
}

TEST(IntTextTest, FormatAndParse) {
  EXPECT_EQ(IntToStr(0), "0");
  EXPECT_EQ(IntToStr(-42), "-42");
  EXPECT_EQ(IntToStr(std::numeric_limits<std::int64_t>::min()), "-9223372036854775808");

  struct Case {
    const char* text;
    bool ok;
    std::int64_t value;
  };
  // Parsing accepts surrounding blanks, one sign, and hex after "0x", "0X" or "$" placed after the
  // sign. The accepted range is exactly int64, including the minimum whose magnitude exceeds the
  // maximum. Hex values above the maximum fail instead of wrapping, and any other character fails,
  // including '.', 'e' and an inner space.
  const Case cases[] = {
      {"0", true, 0},
      {"123", true, 123},
      {"-123", true, -123},
      {"+7", true, 7},
      {"  42 ", true, 42},
      {"0x1F", true, 31},
      {"0XfF", true, 255},
      {"$10", true, 16},
      {"-$10", true, -16},
      {"-0x10", true, -16},
      {"9223372036854775807", true, std::numeric_limits<std::int64_t>::max()},
      {"-9223372036854775808", true, std::numeric_limits<std::int64_t>::min()},
      {"0x7FFFFFFFFFFFFFFF", true, std::numeric_limits<std::int64_t>::max()},
      {"9223372036854775808", false, 0},
      {"-9223372036854775809", false, 0},
      {"99999999999999999999", false, 0},
      {"0xFFFFFFFFFFFFFFFF", false, 0},
      {"", false, 0},
      {"  ", false, 0},
      {"-", false, 0},
      {"0x", false, 0},
      {"$", false, 0},
      {"abc", false, 0},
      {"12a", false, 0},
      {"1 2", false, 0},
      {"1.5", false, 0},
      {"--1", false, 0},
      {"0x1G", false, 0},
      {"12e3", false, 0},
  };
  for (const Case& c : cases) {
    // Starting from -999 makes it visible whether a successful parse actually wrote the value, for
    // example the 0 row.
    std::int64_t value = -999;
    EXPECT_EQ(TryStrToInt64(c.text, value), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(value, c.value) << c.text;
    }
  }
  EXPECT_EQ(StrToInt64Def("x", -5), -5);
  EXPECT_EQ(StrToInt64Def("17", -5), 17);
  // StrToIntDef narrows to 32 bits: one past either end of the int range returns the default
  // instead of truncating.
  EXPECT_EQ(StrToIntDef("2147483647", 1), 2147483647);
  EXPECT_EQ(StrToIntDef("2147483648", 1), 1);
  EXPECT_EQ(StrToIntDef("-2147483649", 1), 1);
  EXPECT_EQ(StrToIntDef(" -12 ", 1), -12);
}

TEST(SplitLinesTest, AllLineEnds) {
  using Lines = std::vector<std::string>;
  struct Case {
    std::string text;
    Lines lines;
  };
  // CRLF, LF and a lone CR each end a line, and a final terminator adds no empty line. So "\n"
  // gives one empty line, "\n\r" gives two, and "a\r\r\nb" reads a lone CR followed by a CRLF.
  const Case cases[] = {
      {"", {}},
      {"a", {"a"}},
      {"a\r\n", {"a"}},
      {"a\r\nb", {"a", "b"}},
      {"a\nb\rc\r\nd", {"a", "b", "c", "d"}},
      {"a\r\n\r\nb\r\n", {"a", "", "b"}},
      {"\n", {""}},
      {"\n\r", {"", ""}},  // LF then a lone CR
      {"a\r\r\nb", {"a", "", "b"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SplitLines(c.text), c.lines) << c.text;
  }
}

// Scanning resumes after each inserted text and matches never overlap: "aaa" with "a" becomes six
// a's without looping, and "aaaa" with "aa" gives two replacements. An empty pattern leaves the
// text unchanged.
TEST(ReplaceAllTest, EveryOccurrenceOnce) {
  EXPECT_EQ(ReplaceAll("a.b.c", ".", "::"), "a::b::c");
  EXPECT_EQ(ReplaceAll("aaa", "a", "aa"), "aaaaaa");
  EXPECT_EQ(ReplaceAll("aaaa", "aa", "b"), "bb");
  EXPECT_EQ(ReplaceAll("abc", "", "x"), "abc");
  EXPECT_EQ(ReplaceAll("abc", "d", "x"), "abc");
  EXPECT_EQ(ReplaceAll("", "a", "x"), "");
  EXPECT_EQ(ReplaceAll("abcabc", "abc", ""), "");
}

}  // namespace
}  // namespace quenlar
