/*
 * Checks ParseProbeSwitches against a table of command lines. Each of the three switches is
 * matched regardless of letter case, even when other characters surround it. A switch split by a
 * space matches nothing, and an empty line sets no switch.
 */
#include "probe/probe_switches.h"

#include <gtest/gtest.h>

namespace quenlar {
namespace {

TEST(ProbeSwitchesTest, SwitchesAreFoundAnywhereWithoutCase) {
  struct Case {
    const char* commandLine;
    bool noDiscover, monthly, softwareDebug;
  };
  const Case cases[] = {
      {"", false, false, false},
      {"/nodiscover ", true, false, false},
      {"/MonthlyStats /NoDiscover ", true, true, false},
      {"x/MONTHLYSTATSy ", false, true, false},
      {"/SoftwareDebug ", false, false, true},
      {"/No Discover ", false, false, false},
  };
  // Streaming the command line into each expectation names the failing row, since several rows
  // expect the same flags.
  for (const auto& c : cases) {
    auto switches = ParseProbeSwitches(c.commandLine);
    EXPECT_EQ(switches.NoDiscover, c.noDiscover) << c.commandLine;
    EXPECT_EQ(switches.MonthlyStats, c.monthly) << c.commandLine;
    EXPECT_EQ(switches.SoftwareDebug, c.softwareDebug) << c.commandLine;
  }
}

}  // namespace
}  // namespace quenlar
