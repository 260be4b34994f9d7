/*
 * Sends echoes through SendEcho until one succeeds or the retries run out. The last outcome
 * becomes the detail worker's TPingResults, with one level-7 log line.
 */
#include "discovery/ping_host.h"

#include "discovery/send_echo.h"
#include "platform/network/echo_reply.h"

namespace quenlar {

TPingOutcome PingWithRetry(const std::string& host, std::uint32_t timeoutMs, int retries,
                           std::string_view payload) {
  TPingOutcome outcome;
  // With retries = 1 at most two echoes go out: the first failure leaves retries at 0 and the
  // second at -1, which ends the loop.
  while (retries >= 0) {
    TEchoReply reply;
    try {
      SendEcho(host, payload, reply, timeoutMs);
    } catch (const EPingError& error) {
      outcome.success = false;
      outcome.status = error.Message();
      return outcome;
    }
    outcome.status = StatusName(reply.status);
    outcome.roundTripMs = reply.roundTripMs;
    --retries;
    if (reply.status == ip_status::kSuccess) {
      outcome.success = true;
      return outcome;
    }
  }
  return outcome;
}

TPingResults PingHost(const std::string& host, const TLogEvent& log) {
  TPingOutcome outcome =
      PingWithRetry(host, kPingHostTimeoutMs, kPingHostRetries, kPingHostPayload);
  TPingResults results;
  results.Pinged = true;
  results.Host = host;
  results.TimeMS = outcome.roundTripMs;
  results.Status = outcome.status;
  results.Success = outcome.success;
  if (log) {
    std::string message = results.Success
                              ? results.Status + "(" + std::to_string(results.TimeMS) + "ms)"
                              : "PingHost : FAIL(" + results.Status + ")";
    log(message, log_level::kDebug, "TNetInfoThread.PingHost", host);
  }
  return results;
}

}  // namespace quenlar
