/*
 * Checks the clock scale and start from the process settings and installs a scaled clock. When
 * both are empty, the installed clock is left as it is.
 */
#include "service/daemon_environment.h"

#include <cstdio>
#include <cstdlib>

#include "util/clock.h"
#include "util/date_time.h"
#include "util/scaled_clock.h"
#include "util/string_utils.h"

namespace quenlar {

bool InstallDaemonClock(const TProcessSettings& settings, std::string& error) {
  if (settings.clockScale.empty() && settings.clockStart.empty()) return true;
  // An unreadable scale becomes 0 and fails the check; the negated comparison also rejects NaN.
  double scale = settings.clockScale.empty() ? 1 : StrToFloatDef(settings.clockScale, 0);
  if (!(scale >= 1)) {
    error = "QUENLAR_CLOCK_SCALE must be a number of at least 1";
    return false;
  }
  TDateTime start = Now();
  if (!settings.clockStart.empty()) {
    int year, month, day, hour, minute, second;
    // All six fields must be read; a date without its time gives 3 and is rejected.
    bool parsed = std::sscanf(settings.clockStart.c_str(), "%d-%d-%d %d:%d:%d", &year, &month, &day,
                              &hour, &minute, &second) == 6;
    try {
      // If EncodeDateTime raises for out-of-range fields, such as month 13, that counts as a parse
      // failure.
      if (parsed) start = EncodeDateTime(year, month, day, hour, minute, second, 0);
    } catch (const std::exception&) {
      parsed = false;
    }
    if (!parsed) {
      error = "QUENLAR_CLOCK_START must be a date-time \"yyyy-mm-dd hh:nn:ss\"";
      return false;
    }
  }
  // When only the scale is given, the scaled clock starts from the present.
  InstallClock(MakeScaledClock(scale, start));
  return true;
}

}  // namespace quenlar
