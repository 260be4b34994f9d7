/*
 * Sets each switch when its text appears anywhere in the command line; the line is not split into
 * separate arguments.
 */
#include "probe/probe_switches.h"

#include "util/string_utils.h"

namespace quenlar {

TProbeSwitches ParseProbeSwitches(const std::string& commandLine) {
  TProbeSwitches switches;
  switches.NoDiscover = ContainsText(commandLine, kNoDiscoverSwitch);
  switches.MonthlyStats = ContainsText(commandLine, kMonthlyStatsSwitch);
  switches.SoftwareDebug = ContainsText(commandLine, "/SoftwareDebug");
  return switches;
}

}  // namespace quenlar
