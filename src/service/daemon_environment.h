#pragma once
// The daemon's clock as its process settings ask for it: for tests that run it as a real
// process, a clock running faster than real time (QUENLAR_CLOCK_SCALE, a factor of at least 1,
// from QUENLAR_CLOCK_START, a date-time "yyyy-mm-dd hh:nn:ss"; the present by default).
#include <string>

#include "platform/system/process_settings.h"

namespace quenlar {

// Installs the faster clock when the settings ask for one; false for a value it cannot use,
// with the reason in `error`.
bool InstallDaemonClock(const TProcessSettings& settings, std::string& error);

}  // namespace quenlar
