/*
 * Checks the probe banner: nine lines of 79 display columns each, first and last lines opening
 * with a corner and a bar, the program name centred on the fourth line to within one column, and
 * five blank interior lines.
 */
#include "probe/probe_banner.h"

#include <gtest/gtest.h>

namespace quenlar {
namespace {

// Display width of a UTF-8 line: one column per code point (the box characters are narrow).
std::size_t Columns(const std::string& line) {
  std::size_t count = 0;
  // A byte counts unless it is a UTF-8 continuation byte (10xxxxxx), so the three bytes of one box
  // character add a single column.
  for (unsigned char c : line) count += (c & 0xC0) != 0x80;
  return count;
}

TEST(ProbeBannerTest, BoxIsSeventyNineColumnsWithTheProgramNameCentred) {
  auto lines = ProbeBannerLines();
  ASSERT_EQ(lines.size(), 9u);
  for (const auto& line : lines) EXPECT_EQ(Columns(line), 79u) << line;
  EXPECT_EQ(lines.front().rfind("\u250C\u2500", 0), 0u);
  EXPECT_EQ(lines.back().rfind("\u2514\u2500", 0), 0u);
  const std::string& title = lines[3];
  auto at = title.find("Quenlar Skarvo.exe");
  ASSERT_NE(at, std::string::npos);
  std::size_t left = at - std::string("\u2502").size();
  std::size_t right = title.size() - at - 18 - std::string("\u2502").size();
  EXPECT_LE(left > right ? left - right : right - left, 1u);
  for (int empty : {1, 2, 4, 5, 7}) {
    EXPECT_EQ(lines[static_cast<std::size_t>(empty)], "\u2502" + std::string(77, ' ') + "\u2502");
  }
}

}  // namespace
}  // namespace quenlar
