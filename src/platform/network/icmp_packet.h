#pragma once
// The bytes of ICMP echo requests and the reading of whatever comes back, kept apart from the
// sockets so that crafted packets can exercise them.
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace quenlar {

// The Internet checksum (RFC 1071) of `data`, in network byte order when stored big-endian.
std::uint16_t InternetChecksum(std::span<const std::uint8_t> data);

// What identifies our echo among everything a socket may receive.
struct TEchoProbe {
  std::uint32_t target = 0;  // host order
  std::uint16_t identifier = 0;
  std::uint16_t sequence = 0;
  // A ping socket's kernel picks the identifier and delivers only our own replies; a raw
  // socket sees every ICMP packet of the machine.
  bool checkIdentifier = true;
};

// A packet that answers our echo.
struct TEchoAnswer {
  std::uint32_t status = 0;  // an ip_status code
  std::uint32_t from = 0;    // the replying address, host order
  std::uint16_t dataSize = 0;
};

// An echo request: type 8, the probe's identifier and sequence, the payload, the checksum set.
std::vector<std::uint8_t> BuildEchoRequest(const TEchoProbe& probe, std::string_view payload);

// The ip_status code of an ICMP error message; nothing for a type that is no error.
std::optional<std::uint32_t> StatusOfIcmpError(std::uint8_t type, std::uint8_t code);
// True when `request` starts with the header of our echo request (an error message returns
// the header of the request it is about).
bool IsOurEchoRequest(std::span<const std::uint8_t> request, const TEchoProbe& probe);

// An ICMP message without IP header, received from `from` (host order): the answer when it is
// the reply to our echo or an error about it, nothing for anything else (foreign, malformed or
// truncated packets).
std::optional<TEchoAnswer> ReadIcmpMessage(std::span<const std::uint8_t> message,
                                           std::uint32_t from, const TEchoProbe& probe);
// A whole IPv4 packet as a raw socket receives it; also checks the ICMP checksum.
std::optional<TEchoAnswer> ReadIcmpPacket(std::span<const std::uint8_t> packet,
                                          const TEchoProbe& probe);

}  // namespace quenlar
