#pragma once
// One ICMP echo's outcome, in the terms of the Windows ICMP helper: the replying address, an IP
// status code and the round-trip time.
#include <cstdint>

namespace quenlar {

// The IP status codes the Windows ICMP helper reports.
namespace ip_status {
inline constexpr std::uint32_t kSuccess = 0;
inline constexpr std::uint32_t kBufTooSmall = 11001;
inline constexpr std::uint32_t kDestNetUnreachable = 11002;
inline constexpr std::uint32_t kDestHostUnreachable = 11003;
inline constexpr std::uint32_t kDestProtUnreachable = 11004;
inline constexpr std::uint32_t kDestPortUnreachable = 11005;
inline constexpr std::uint32_t kNoResources = 11006;
inline constexpr std::uint32_t kBadOption = 11007;
inline constexpr std::uint32_t kHwError = 11008;
inline constexpr std::uint32_t kPacketTooBig = 11009;
inline constexpr std::uint32_t kReqTimedOut = 11010;
inline constexpr std::uint32_t kBadReq = 11011;
inline constexpr std::uint32_t kBadRoute = 11012;
inline constexpr std::uint32_t kTtlExpiredTransit = 11013;
inline constexpr std::uint32_t kTtlExpiredReassem = 11014;
inline constexpr std::uint32_t kParamProblem = 11015;
inline constexpr std::uint32_t kSourceQuench = 11016;
inline constexpr std::uint32_t kOptionTooBig = 11017;
inline constexpr std::uint32_t kBadDestination = 11018;
}  // namespace ip_status

struct TEchoReply {
  std::uint32_t address = 0;  // the replying address, host order (first octet most significant)
  std::uint32_t status = ip_status::kReqTimedOut;
  std::uint32_t roundTripMs = 0;
  std::uint16_t dataSize = 0;  // bytes of payload that came back
};

}  // namespace quenlar
