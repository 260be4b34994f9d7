#pragma once
// A slow lab host: every call it answers waits its configured delay first, on the system's
// clock, so a test clock runs a long delay at once.
#include <chrono>

#include "lab/lab_model.h"
#include "util/clock.h"

namespace quenlar {

inline void LabHostDelay(const TLabHost& host) {
  if (host.faults.delayMs > 0) SleepFor(std::chrono::milliseconds(host.faults.delayMs));
}

}  // namespace quenlar
