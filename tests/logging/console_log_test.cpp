/*
 * Tests the console log's pure helpers: the layout of time, source, computer and message between
 * bars, the colour attribute each log level gets, and the ANSI escape each attribute maps to.
 */
#include "logging/console_log.h"

#include <gtest/gtest.h>

#include "platform/console/console.h"

namespace quenlar {
namespace {

TEST(ConsoleLogTest, LineFormatHasNoBlankBeforeTheFirstBar) {
  TDateTime time = EncodeDateTime(2026, 12, 12, 9, 5, 7, 0);
  // With no computer, the field between its bars is just two blanks, and the time runs straight
  // into the first bar.
  EXPECT_EQ(FormatConsoleLogLine(time, "Begin scan", "TNetProbe.UpdateData", ""),
            "20261212 09:05:07| TNetProbe.UpdateData |  | Begin scan");
  EXPECT_EQ(FormatConsoleLogLine(time, "m", "P", "PC01"), "20261212 09:05:07| P | PC01 | m");
}

TEST(ConsoleLogTest, EachLevelHasItsColour) {
  // Levels without a colour of their own fall to the same attribute as level 7, as 42 shows.
  const std::pair<int, int> cases[] = {{0, 12}, {2, 12}, {3, 12},  {4, 14}, {5, 10},
                                       {6, 11}, {7, 15}, {255, 9}, {42, 15}};
  for (const auto& [level, attribute] : cases) {
    EXPECT_EQ(ConsoleColorForLevel(level), attribute) << level;
  }
}

TEST(ConsoleLogTest, AttributesMapToTheNearestAnsiColours) {
  EXPECT_EQ(AnsiColorFor(12), "\x1b[91m");
  EXPECT_EQ(AnsiColorFor(14), "\x1b[93m");
  EXPECT_EQ(AnsiColorFor(10), "\x1b[92m");
  EXPECT_EQ(AnsiColorFor(11), "\x1b[96m");
  EXPECT_EQ(AnsiColorFor(9), "\x1b[94m");
  EXPECT_EQ(AnsiColorFor(15), "\x1b[97m");
}

}  // namespace
}  // namespace quenlar
