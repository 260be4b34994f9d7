/*
 * Checks SplitIniLines, which splits text into numbered TIniLine records. Each line is classed as
 * blank, comment, section, unclosed section, entry, or a line without '='. Each record keeps the
 * raw line, the trimmed text, and the parsed name and value. The TIniLineEnds argument decides
 * whether a lone CR also ends a line.
 */
#include "util/ini_lines.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace quenlar {
namespace {

// One line's classification as "kind|name|value".
std::string Describe(const TIniLine& line) {
  // The order must match the TIniLineKind enumerators, because the kind is used as the array
  // index.
  const char* kinds[] = {"blank", "comment", "section", "unclosed", "entry", "no-equals"};
  return std::string(kinds[static_cast<int>(line.kind)]) + "|" + std::string(line.name) + "|" +
         std::string(line.value);
}

TEST(IniLinesTest, ClassifiesEachLine) {
  struct Case {
    std::string_view line;
    const char* expected;
  };
  const Case cases[] = {
      {"", "blank||"},
      {" \t ", "blank||"},
      {"; note", "comment||"},
      {"  # note = not an entry", "comment||"},
      {"[Section]", "section|Section|"},
      {" [ Two Words ] ", "section|Two Words|"},
      {"[]", "section||"},
      {"[", "unclosed||"},
      {"[Open", "unclosed||"},
      {"[a=b", "unclosed||"},
      {"key=value", "entry|key|value"},
      {" key = value = more ", "entry|key|value = more"},
      {"=value", "entry||value"},
      {"key=", "entry|key|"},
      {"\x01key\x01=\x02value\x1f", "entry|key|value"},  // every character up to the space is blank
      {"key ; comment", "no-equals||"},
      {"]", "no-equals||"},
  };
  for (const Case& c : cases) {
    std::vector<TIniLine> lines = SplitIniLines(c.line, TIniLineEnds::Any);
    // Empty input gives no lines at all, not one blank line.
    if (c.line.empty()) {
      EXPECT_TRUE(lines.empty());
      continue;
    }
    ASSERT_EQ(lines.size(), 1u) << c.line;
    EXPECT_EQ(Describe(lines[0]), c.expected) << '"' << c.line << '"';
    EXPECT_EQ(lines[0].raw, c.line);
    EXPECT_EQ(lines[0].number, 1);
  }
}

TEST(IniLinesTest, TextIsTheLineWithoutSurroundingBlanks) {
  std::vector<TIniLine> lines = SplitIniLines("  a = b \t", TIniLineEnds::Any);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].raw, "  a = b \t");
  EXPECT_EQ(lines[0].text, "a = b");
}

// The raw lines of each text, joined with "|".
std::string RawLines(std::string_view text, TIniLineEnds ends) {
  std::string joined;
  int expectedNumber = 0;
  for (const TIniLine& line : SplitIniLines(text, ends)) {
    // Numbers start at 1 and rise by one per line. The check sits in the helper, so every line-end
    // case covers it.
    EXPECT_EQ(line.number, ++expectedNumber) << text;
    if (expectedNumber > 1) joined += "|";
    joined += line.raw;
  }
  return joined;
}

TEST(IniLinesTest, LineEnds) {
  struct Case {
    std::string_view text;
    const char* any;
    const char* lfOnly;
  };
  const Case cases[] = {
      {"a\r\nb\nc", "a|b|c", "a|b|c"},
      {"a\n", "a", "a"},  // a last line end starts no further line
      {"a\n\n", "a|", "a|"},
      {"\n", "", ""},
      {"a\rb", "a|b", "a\rb"},  // a lone CR ends a line only where any end counts
      {"a\r", "a", "a"},
      {"a\r\r\nb", "a||b", "a\r|b"},
      {"a\n\rb", "a||b", "a|\rb"},
  };
  // Under LfOnly, a CR is dropped only when it directly precedes an LF or the end of the text, so
  // "a\r\r\nb" keeps one CR.
  for (const Case& c : cases) {
    EXPECT_EQ(RawLines(c.text, TIniLineEnds::Any), c.any) << c.text;
    EXPECT_EQ(RawLines(c.text, TIniLineEnds::LfOnly), c.lfOnly) << c.text;
  }
  EXPECT_TRUE(SplitIniLines("", TIniLineEnds::Any).empty());
  EXPECT_TRUE(SplitIniLines("", TIniLineEnds::LfOnly).empty());
}

TEST(IniLinesTest, NumbersCountBlankAndCommentLines) {
  std::vector<TIniLine> lines = SplitIniLines("; head\r\n\r\n[S]\r\nk=v\r\n", TIniLineEnds::Any);
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[2].kind, TIniLineKind::Section);
  EXPECT_EQ(lines[2].number, 3);
  EXPECT_EQ(lines[3].kind, TIniLineKind::Entry);
  EXPECT_EQ(lines[3].number, 4);
}

}  // namespace
}  // namespace quenlar
