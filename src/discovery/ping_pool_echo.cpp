/*
 * Runs one echo for the ping pool and copies the reply into a TICMPReply. Any raised exception
 * becomes an "Error: " status, so the pool never sees a throw.
 */
#include "discovery/ping_pool_echo.h"

#include <exception>

#include "discovery/send_echo.h"
#include "platform/network/echo_reply.h"
#include "platform/network/ipv4_address.h"

namespace quenlar {

TICMPReply PingPoolEcho(const std::string& host, std::uint32_t pingTimeOutMs) {
  TICMPReply result;
  result.Host = host;
  result.TimeoutMS = pingTimeOutMs;
  try {
    TEchoReply reply;
    SendEcho(host, kPingPoolPayload, reply, pingTimeOutMs);
    // These fields are set only after SendEcho returns. A failed send leaves them zero, with Host
    // and TimeoutMS already filled.
    result.RequestSize = static_cast<std::uint32_t>(kPingPoolPayload.size());
    result.RoundTripMS = reply.roundTripMs;
    result.ReplyDataSize = reply.dataSize;
    // A time-out has no replying address; "N/A" stays until some computer answered.
    if (reply.address != 0) result.IP = FormatIPv4(reply.address);
    result.Status = StatusName(reply.status);
    result.Success = reply.status == ip_status::kSuccess;
  } catch (const std::exception& error) {
    result.Status = std::string("Error: ") + error.what();
    result.Success = false;
  }
  return result;
}

}  // namespace quenlar
