#pragma once
// What a detail pass hands its pool: the work flags, the limits and the callbacks into the
// probe. The pool calls every callback with its own lock held, one at a time.
#include <cstdint>
#include <functional>
#include <string>

#include "discovery/name_resolution.h"
#include "discovery/ping_results.h"
#include "inventory/machine_info.h"
#include "logging/log_event.h"

namespace quenlar {

struct TDetailPoolOptions {
  int MaxThreads = 40;
  // Carried for the caller's sake; workers always ping with the fixed time-out of PingHost.
  std::uint32_t PingTimeOutMS = 1200;
  bool SecurityAccessCheck = false;
  std::uint32_t ProbeTimeOut = 60000;  // ms
  bool UserOnly = false;
  bool WithSoftware = false;
};

using TDetailOnSuccess = std::function<void(const TMachineInfoRec_QS2& record, int Percent,
                                            const TPingResults& results)>;
using TDetailOnFail =
    std::function<void(const std::string& computer, bool pingSucceeded, const TPingResults& results,
                       const std::string& failureText, int Percent)>;

struct TDetailPoolCallbacks {
  TAddressFilter CheckIPFilter;  // none: every address may be contacted
  TLogEvent Log;                 // the relay target
  std::function<void()> OnComplete;
  TDetailOnFail OnFail;
  TDetailOnSuccess OnSuccess;
};

}  // namespace quenlar
