#pragma once
// The online-status pass's test of one computer: a single echo with the configured time-out.
#include <cstdint>
#include <string>
#include <string_view>

#include "discovery/ping_results.h"

namespace quenlar {

inline constexpr std::string_view kPingPoolPayload = "ABCDEFGH";

// One echo of kPingPoolPayload, no retry. Failures to send become the reply's status
// ("Error: " + message); nothing is raised.
TICMPReply PingPoolEcho(const std::string& host, std::uint32_t pingTimeOutMs);

}  // namespace quenlar
