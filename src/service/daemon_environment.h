#pragma once
// What the daemon takes from its environment besides the process settings: where its
// application event log goes (QUENLAR_SYSLOG_SOCKET; the system log socket by default) and, for
// tests that run it as a real process, a clock running faster than real time
// (QUENLAR_CLOCK_SCALE, a factor of at least 1, from QUENLAR_CLOCK_START, a date-time
// "yyyy-mm-dd hh:nn:ss"; the present by default).
#include <string>

namespace quenlar {

struct TDaemonEnvironment {
  std::string logSocket;
  double clockScale = 1;
  std::string clockStart;  // empty: now
};

TDaemonEnvironment ReadDaemonEnvironment();

// Installs the faster clock when the environment asks for one; false for a value it cannot
// use, with the reason in `error`.
bool InstallDaemonClock(const TDaemonEnvironment& environment, std::string& error);

}  // namespace quenlar
