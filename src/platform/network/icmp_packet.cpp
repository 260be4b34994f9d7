/*
 * Builds ICMP echo requests and decides whether a received packet answers one. BuildEchoRequest
 * fills the header and payload and sets the checksum last. Coming back, ReadIcmpPacket checks and
 * strips the IP header of a raw socket's packet and hands the message to ReadIcmpMessage, which a
 * ping socket's data reaches directly. A reply is matched on sender, identifier and sequence. An
 * error is matched through the request it quotes and mapped by StatusOfIcmpError.
 */
#include "platform/network/icmp_packet.h"

#include <algorithm>

#include "platform/network/echo_reply.h"

namespace quenlar {

namespace {

constexpr std::uint8_t kEchoReply = 0;
constexpr std::uint8_t kDestUnreachable = 3;
constexpr std::uint8_t kSourceQuench = 4;
constexpr std::uint8_t kEchoRequest = 8;
constexpr std::uint8_t kTimeExceeded = 11;
constexpr std::uint8_t kParameterProblem = 12;

constexpr std::size_t kIcmpHeaderSize = 8;
constexpr std::size_t kMinIpHeaderSize = 20;
constexpr std::uint8_t kProtocolIcmp = 1;

// Big-endian: the bytes 0x12 and 0x34 read as 0x1234. Callers check the bounds.
std::uint16_t Read16(std::span<const std::uint8_t> data, std::size_t at) {
  return static_cast<std::uint16_t>(data[at] << 8 | data[at + 1]);
}

std::uint32_t Read32(std::span<const std::uint8_t> data, std::size_t at) {
  return std::uint32_t{data[at]} << 24 | std::uint32_t{data[at + 1]} << 16 |
         std::uint32_t{data[at + 2]} << 8 | data[at + 3];
}

// The IPv4 header's length, or 0 when `packet` does not start with a whole IPv4 header.
std::size_t IpHeaderSize(std::span<const std::uint8_t> packet) {
  // The high nibble of the first byte is the version and the low nibble the length in 32-bit
  // words, so 0x45 gives 5 × 4 = 20 bytes.
  if (packet.size() < kMinIpHeaderSize || packet[0] >> 4 != 4) return 0;
  std::size_t size = std::size_t{packet[0] & 0x0Fu} * 4;
  return size >= kMinIpHeaderSize && size <= packet.size() ? size : 0;
}

// An error message is ours when it quotes the IP header of our request to our target and the
// first bytes of the request itself.
bool QuotesOurRequest(std::span<const std::uint8_t> quoted, const TEchoProbe& probe) {
  std::size_t headerSize = IpHeaderSize(quoted);
  // Byte 9 is the protocol and bytes 16 to 19 are the destination. The IP header check guarantees
  // 20 bytes, so these reads stay in range.
  if (headerSize == 0 || quoted[9] != kProtocolIcmp || Read32(quoted, 16) != probe.target) {
    return false;
  }
  return IsOurEchoRequest(quoted.subspan(headerSize), probe);
}

}  // namespace

std::uint16_t InternetChecksum(std::span<const std::uint8_t> data) {
  std::uint32_t sum = 0;
  std::size_t i = 0;
  // An odd last byte is padded with a zero low byte: {0xAB} adds 0xAB00.
  for (; i + 1 < data.size(); i += 2) sum += Read16(data, i);
  if (i < data.size()) sum += std::uint32_t{data[i]} << 8;
  while (sum >> 16 != 0) sum = (sum & 0xFFFF) + (sum >> 16);
  // The carries have been folded back in (0x1FFFE becomes 0xFFFF). A message whose checksum is in
  // place therefore sums to 0xFFFF and checks as 0.
  return static_cast<std::uint16_t>(~sum);
}

std::vector<std::uint8_t> BuildEchoRequest(const TEchoProbe& probe, std::string_view payload) {
  // The code and checksum bytes start at zero, so the checksum is computed over a zeroed checksum
  // field.
  std::vector<std::uint8_t> packet(kIcmpHeaderSize + payload.size());
  packet[0] = kEchoRequest;
  packet[4] = static_cast<std::uint8_t>(probe.identifier >> 8);
  packet[5] = static_cast<std::uint8_t>(probe.identifier);
  packet[6] = static_cast<std::uint8_t>(probe.sequence >> 8);
  packet[7] = static_cast<std::uint8_t>(probe.sequence);
  std::copy(payload.begin(), payload.end(), packet.begin() + kIcmpHeaderSize);
  std::uint16_t checksum = InternetChecksum(packet);
  packet[2] = static_cast<std::uint8_t>(checksum >> 8);
  packet[3] = static_cast<std::uint8_t>(checksum);
  return packet;
}

std::optional<std::uint32_t> StatusOfIcmpError(std::uint8_t type, std::uint8_t code) {
  switch (type) {
    case kDestUnreachable:
      // Codes 0 to 4 map one to one; any other code counts as host unreachable.
      switch (code) {
        case 0:
          return ip_status::kDestNetUnreachable;
        case 1:
          return ip_status::kDestHostUnreachable;
        case 2:
          return ip_status::kDestProtUnreachable;
        case 3:
          return ip_status::kDestPortUnreachable;
        case 4:
          return ip_status::kPacketTooBig;
        default:
          return ip_status::kDestHostUnreachable;
      }
    case kTimeExceeded:
      // Code 1 is reassembly time exceeded; every other code counts as expired in transit.
      return code == 1 ? ip_status::kTtlExpiredReassem : ip_status::kTtlExpiredTransit;
    case kParameterProblem:
      return ip_status::kParamProblem;
    case kSourceQuench:
      return ip_status::kSourceQuench;
    default:
      return std::nullopt;
  }
}

bool IsOurEchoRequest(std::span<const std::uint8_t> request, const TEchoProbe& probe) {
  // The identifier is compared only when checkIdentifier is set; the sequence is always compared.
  return request.size() >= kIcmpHeaderSize && request[0] == kEchoRequest &&
         (!probe.checkIdentifier || Read16(request, 4) == probe.identifier) &&
         Read16(request, 6) == probe.sequence;
}

std::optional<TEchoAnswer> ReadIcmpMessage(std::span<const std::uint8_t> message,
                                           std::uint32_t from, const TEchoProbe& probe) {
  if (message.size() < kIcmpHeaderSize) return std::nullopt;
  std::uint8_t type = message[0];
  if (type == kEchoReply) {
    // A non-zero code, or any sender but the target, means this is not our reply.
    if (message[1] != 0 || from != probe.target) return std::nullopt;
    if (probe.checkIdentifier && Read16(message, 4) != probe.identifier) return std::nullopt;
    if (Read16(message, 6) != probe.sequence) return std::nullopt;
    // Capped so that the length fits the 16-bit dataSize.
    std::size_t dataSize = std::min<std::size_t>(message.size() - kIcmpHeaderSize, 0xFFFF);
    return TEchoAnswer{ip_status::kSuccess, from, static_cast<std::uint16_t>(dataSize)};
  }
  auto status = StatusOfIcmpError(type, message[1]);
  // `from` is the error's sender, such as a router, not the target.
  if (!status || !QuotesOurRequest(message.subspan(kIcmpHeaderSize), probe)) return std::nullopt;
  return TEchoAnswer{*status, from, 0};
}

std::optional<TEchoAnswer> ReadIcmpPacket(std::span<const std::uint8_t> packet,
                                          const TEchoProbe& probe) {
  std::size_t headerSize = IpHeaderSize(packet);
  if (headerSize == 0 || packet[9] != kProtocolIcmp) return std::nullopt;
  // Bytes past the total length are ignored; a total beyond what arrived means the packet is
  // truncated.
  std::size_t totalSize = Read16(packet, 2);
  if (totalSize < headerSize || totalSize > packet.size()) return std::nullopt;  // truncated
  auto message = packet.subspan(headerSize, totalSize - headerSize);
  if (InternetChecksum(message) != 0) return std::nullopt;
  // Bytes 12 to 15 are the source address.
  return ReadIcmpMessage(message, Read32(packet, 12), probe);
}

}  // namespace quenlar
