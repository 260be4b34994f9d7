#pragma once
// A slow lab host: every call it answers waits its configured delay first.
#include <chrono>
#include <thread>

#include "lab/lab_model.h"

namespace quenlar {

inline void LabHostDelay(const TLabHost& host) {
  if (host.faults.delayMs > 0) {
    std::this_thread::sleep_for(std::chrono::milliseconds(host.faults.delayMs));
  }
}

}  // namespace quenlar
