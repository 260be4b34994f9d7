#pragma once
// The detail worker's reachability test: up to a few echoes until one answers.
#include <cstdint>
#include <string>
#include <string_view>

#include "discovery/ping_results.h"
#include "logging/log_event.h"

namespace quenlar {

// A detail worker pings with a fixed time-out and one retry, whatever the configured ping
// time-out, so that an unreachable computer costs it at most two echoes.
inline constexpr std::uint32_t kPingHostTimeoutMs = 800;
inline constexpr int kPingHostRetries = 1;
inline constexpr std::string_view kPingHostPayload = "0123456701234567";

struct TPingOutcome {
  bool success = false;
  std::string status;  // status name of the last echo, or the error text that ended the tries
  std::uint32_t roundTripMs = 0;  // of the last echo
};

// Sends up to `retries` + 1 echoes until one succeeds (none when `retries` < 0). An echo that
// could not be sent ends the tries with its error text as status. Never raises EPingError.
TPingOutcome PingWithRetry(const std::string& host, std::uint32_t timeoutMs, int retries,
                           std::string_view payload);

// The detail worker's test: PingWithRetry with the fixed time-out, retries and payload above,
// reported through `log` (may be empty) at level 7 as "TNetInfoThread.PingHost".
TPingResults PingHost(const std::string& host, const TLogEvent& log);

}  // namespace quenlar
