#include "service/daemon_environment.h"

#include <cstdio>
#include <cstdlib>

#include "service/syslog_sender.h"
#include "util/clock.h"
#include "util/date_time.h"
#include "util/scaled_clock.h"
#include "util/string_utils.h"

namespace quenlar {

namespace {
const char* Variable(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0' ? value : nullptr;
}
}  // namespace

TDaemonEnvironment ReadDaemonEnvironment() {
  TDaemonEnvironment environment;
  const char* socket = Variable("QUENLAR_SYSLOG_SOCKET");
  environment.logSocket = socket != nullptr ? socket : kSystemLogSocket;
  if (const char* scale = Variable("QUENLAR_CLOCK_SCALE")) {
    environment.clockScale = StrToFloatDef(scale, 0);
  }
  if (const char* start = Variable("QUENLAR_CLOCK_START")) environment.clockStart = start;
  return environment;
}

bool InstallDaemonClock(const TDaemonEnvironment& environment, std::string& error) {
  if (environment.clockScale == 1 && environment.clockStart.empty()) return true;
  if (!(environment.clockScale >= 1)) {
    error = "QUENLAR_CLOCK_SCALE must be a number of at least 1";
    return false;
  }
  TDateTime start = Now();
  if (!environment.clockStart.empty()) {
    int year, month, day, hour, minute, second;
    bool parsed = std::sscanf(environment.clockStart.c_str(), "%d-%d-%d %d:%d:%d", &year, &month,
                              &day, &hour, &minute, &second) == 6;
    try {
      if (parsed) start = EncodeDateTime(year, month, day, hour, minute, second, 0);
    } catch (const std::exception&) {
      parsed = false;
    }
    if (!parsed) {
      error = "QUENLAR_CLOCK_START must be a date-time \"yyyy-mm-dd hh:nn:ss\"";
      return false;
    }
  }
  InstallClock(MakeScaledClock(environment.clockScale, start));
  return true;
}

}  // namespace quenlar
