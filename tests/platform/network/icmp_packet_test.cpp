/*
 * Checks the ICMP echo code against packets assembled byte by byte. Helpers write big-endian
 * fields into vectors, wrap an ICMP message (type, code, four rest-of-header bytes, body, checksum
 * filled in last) in a minimal IPv4 header, and build router errors that quote our request.
 * ReadIcmpPacket takes a whole IPv4 packet, while ReadIcmpMessage takes a bare ICMP message plus
 * its sender address. The tests check both against a TEchoProbe and expect an answer only for
 * replies and errors about that probe. The cases cover the checksum, the request layout, accepted
 * and ignored packets, every truncation, and the mapping of error type and code to status.
 */
#include "platform/network/icmp_packet.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/network/echo_reply.h"

namespace quenlar {
namespace {

using TBytes = std::vector<std::uint8_t>;

constexpr std::uint32_t kTarget = 0x7F010007;  // 127.1.0.7
constexpr std::uint32_t kRouter = 0x7F000001;
// The identifier and sequence differ in every byte, so a swapped or misordered field cannot still
// match.
constexpr std::uint16_t kIdentifier = 0xBEEF;
constexpr std::uint16_t kSequence = 0x0102;

TEchoProbe Probe() {
  TEchoProbe probe;
  probe.target = kTarget;
  probe.identifier = kIdentifier;
  probe.sequence = kSequence;
  return probe;
}

// Writes big-endian: 0xBEEF at offset 4 puts 0xBE at 4 and 0xEF at 5. The caller must already have
// sized the vector, since operator[] does not grow it.
void Put16(TBytes& bytes, std::size_t at, std::uint16_t value) {
  bytes[at] = static_cast<std::uint8_t>(value >> 8);
  bytes[at + 1] = static_cast<std::uint8_t>(value);
}

// Writes the high half first, so 0xBEEF0102 becomes BE EF 01 02.
void Put32(TBytes& bytes, std::size_t at, std::uint32_t value) {
  Put16(bytes, at, static_cast<std::uint16_t>(value >> 16));
  Put16(bytes, at + 2, static_cast<std::uint16_t>(value));
}

// An ICMP message with a correct checksum: type, code, the four bytes after the checksum, body.
TBytes Icmp(std::uint8_t type, std::uint8_t code, std::uint32_t rest, const TBytes& body) {
  // The checksum bytes at 2 and 3 are still zero when InternetChecksum runs after the body is
  // appended. The stored value therefore covers the whole message and makes it sum to zero.
  TBytes message(8);
  message[0] = type;
  message[1] = code;
  Put32(message, 4, rest);
  message.insert(message.end(), body.begin(), body.end());
  Put16(message, 2, InternetChecksum(message));
  return message;
}

TBytes EchoReply(std::uint16_t identifier, std::uint16_t sequence, std::size_t dataSize) {
  // Rest is identifier << 16 | sequence, e.g. 0xBEEF0102 for the probe. The body is dataSize bytes
  // of 0x5A, which the reader reports back as dataSize.
  return Icmp(0, 0, std::uint32_t{identifier} << 16 | sequence, TBytes(dataSize, 0x5A));
}

// An IPv4 packet carrying `payload`; a 24-byte header when `withOption`.
TBytes Ip(std::uint32_t from, std::uint32_t to, std::uint8_t protocol, const TBytes& payload,
          bool withOption = false) {
  std::size_t headerSize = withOption ? 24 : 20;
  TBytes packet(headerSize);
  // Version 4 goes in the high nibble and the header length in 32-bit words in the low one: 0x45
  // for 20 bytes, 0x46 for 24. The four option bytes stay zero.
  packet[0] = static_cast<std::uint8_t>(0x40 | headerSize / 4);
  Put16(packet, 2, static_cast<std::uint16_t>(headerSize + payload.size()));
  packet[8] = 64;
  packet[9] = protocol;
  Put32(packet, 12, from);
  Put32(packet, 16, to);
  packet.insert(packet.end(), payload.begin(), payload.end());
  return packet;
}

// What an error message quotes of our request: its IP header and its first eight bytes.
TBytes QuotedRequest(std::uint16_t identifier, std::uint32_t originalTarget = kTarget,
                     std::uint8_t originalProtocol = 1) {
  TEchoProbe probe = Probe();
  probe.identifier = identifier;
  TBytes request = BuildEchoRequest(probe, "payload-bytes");
  // An echo request is 8 header bytes plus payload. Cutting it to 8 keeps type, code, checksum,
  // identifier and sequence.
  request.resize(8);
  // The quoted header carries the original destination and protocol, which the cases below vary to
  // make the reader reject the error.
  return Ip(0x7F000002, originalTarget, originalProtocol, request);
}

// The error message a router sends about a request.
TBytes ErrorAbout(std::uint8_t type, std::uint8_t code, std::uint16_t identifier,
                  std::uint32_t originalTarget = kTarget, std::uint8_t originalProtocol = 1) {
  // The outer header comes from kRouter with protocol 1; the error's rest word is zero and its
  // body is the quote, 20 + 8 + 20 + 8 = 56 bytes in all.
  return Ip(kRouter, 0x7F000002, 1,
            Icmp(type, code, 0, QuotedRequest(identifier, originalTarget, originalProtocol)));
}

TEST(IcmpPacketTest, ChecksumFollowsRfc1071) {
  // Traced: 0x0001 + 0xF203 + 0xF4F5 + 0xF6F7 = 0x2DDF0. Folding the carry gives 0xDDF2, whose
  // complement is 0x220D.
  EXPECT_EQ(InternetChecksum(TBytes{0x00, 0x01, 0xF2, 0x03, 0xF4, 0xF5, 0xF6, 0xF7}), 0x220D);
  EXPECT_EQ(InternetChecksum(TBytes{0x01}), 0xFEFF);  // an odd byte is the high half of a word
  // No words sum to zero, whose complement is 0xFFFF.
  EXPECT_EQ(InternetChecksum(TBytes{}), 0xFFFF);
  EXPECT_EQ(InternetChecksum(TBytes{0xFF, 0xFF, 0x00, 0x01}), 0xFFFE);  // carries fold back
}

TEST(IcmpPacketTest, EchoRequestCarriesProbeAndPayload) {
  TBytes request = BuildEchoRequest(Probe(), "abc");
  // 8 header bytes plus the three payload characters.
  ASSERT_EQ(request.size(), 11u);
  EXPECT_EQ(request[0], 8);
  EXPECT_EQ(request[1], 0);
  // Identifier then sequence, each with its high byte first.
  EXPECT_EQ(request[4], 0xBE);
  EXPECT_EQ(request[5], 0xEF);
  EXPECT_EQ(request[6], 0x01);
  EXPECT_EQ(request[7], 0x02);
  EXPECT_EQ(std::string(request.begin() + 8, request.end()), "abc");
  EXPECT_EQ(InternetChecksum(request), 0);  // a correct checksum sums to zero
  EXPECT_TRUE(IsOurEchoRequest(request, Probe()));
}

TEST(IcmpPacketTest, ReadsOurEchoReply) {
  auto answer =
      ReadIcmpPacket(Ip(kTarget, 0x7F000001, 1, EchoReply(kIdentifier, kSequence, 32)), Probe());
  ASSERT_TRUE(answer.has_value());
  EXPECT_EQ(answer->status, ip_status::kSuccess);
  EXPECT_EQ(answer->from, kTarget);
  // dataSize counts only the ICMP body, neither the 20-byte IP header nor the 8-byte ICMP header.
  EXPECT_EQ(answer->dataSize, 32);

  // A 24-byte header moves the ICMP message to offset 24, so the reader must take the offset from
  // the header-length nibble; reading at 20 would meet the zero option bytes.
  auto withOption = ReadIcmpPacket(
      Ip(kTarget, 0x7F000001, 1, EchoReply(kIdentifier, kSequence, 0), true), Probe());
  ASSERT_TRUE(withOption.has_value());
  EXPECT_EQ(withOption->dataSize, 0);
}

TEST(IcmpPacketTest, IgnoresPacketsThatAreNotOurs) {
  TBytes badChecksum = EchoReply(kIdentifier, kSequence, 4);
  // Flipped after the checksum was written, so the stored checksum no longer matches.
  badChecksum.back() ^= 1;
  TBytes notIcmp = Ip(kTarget, 1, 17, EchoReply(kIdentifier, kSequence, 4));
  TBytes ipv6 = Ip(kTarget, 1, 1, EchoReply(kIdentifier, kSequence, 4));
  // Sets the version nibble to 6 and leaves the rest of the packet unchanged.
  ipv6[0] = 0x60;
  TBytes shortHeader = Ip(kTarget, 1, 1, EchoReply(kIdentifier, kSequence, 4));
  // A header length of 4 words is 16 bytes, below the IPv4 minimum of 20.
  shortHeader[0] = 0x44;
  // Each case differs from an accepted packet in one respect: a reply field, the ICMP type or
  // code, the IP header, or the request quoted in an error. The redirect quotes our request and is
  // still ignored.
  const std::pair<const char*, TBytes> cases[] = {
      {"foreign identifier", Ip(kTarget, 1, 1, EchoReply(kIdentifier + 1, kSequence, 4))},
      {"foreign sequence", Ip(kTarget, 1, 1, EchoReply(kIdentifier, kSequence + 1, 4))},
      {"foreign source", Ip(kTarget + 1, 1, 1, EchoReply(kIdentifier, kSequence, 4))},
      {"bad checksum", Ip(kTarget, 1, 1, badChecksum)},
      {"our own request", Ip(kTarget, 1, 1, BuildEchoRequest(Probe(), "data"))},
      {"reply with a code", Ip(kTarget, 1, 1, Icmp(0, 1, kIdentifier << 16 | kSequence, {}))},
      {"redirect", Ip(kRouter, 1, 1, Icmp(5, 1, 0, QuotedRequest(kIdentifier)))},
      {"not ICMP", notIcmp},
      {"not IPv4", ipv6},
      {"header shorter than 20 bytes", shortHeader},
      {"error about a foreign identifier", ErrorAbout(3, 1, kIdentifier + 1)},
      {"error about another target", ErrorAbout(3, 1, kIdentifier, kTarget + 1)},
      {"error about another protocol", ErrorAbout(3, 3, kIdentifier, kTarget, 17)},
      {"empty", TBytes{}},
  };
  for (const auto& [what, packet] : cases) {
    EXPECT_FALSE(ReadIcmpPacket(packet, Probe()).has_value()) << what;
  }
}

TEST(IcmpPacketTest, TruncatedPacketsAreIgnored) {
  // Exact-size copies, so that the sanitizer sees any read past the end.
  for (const TBytes& whole :
       {Ip(kTarget, 1, 1, EchoReply(kIdentifier, kSequence, 16)), ErrorAbout(3, 1, kIdentifier)}) {
    ASSERT_TRUE(ReadIcmpPacket(whole, Probe()).has_value());
    // Every prefix from 0 to size - 1 bytes is tried: 44 bytes for the reply (20 + 8 + 16) and 56
    // for the error. Each prefix is copied into a vector of exactly that size.
    for (std::size_t size = 0; size < whole.size(); ++size) {
      TBytes part(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(size));
      EXPECT_FALSE(ReadIcmpPacket(part, Probe()).has_value()) << size;
    }
  }
  // Without the IP header (a ping socket's view) an error must still quote all it needs.
  TBytes error = Icmp(3, 1, 0, QuotedRequest(kIdentifier));
  // kRouter is passed as the sender because there is no IP header to read it from. The 36-byte
  // message is 8 error bytes plus the 28-byte quote.
  ASSERT_TRUE(ReadIcmpMessage(error, kRouter, Probe()).has_value());
  for (std::size_t size = 0; size < error.size(); ++size) {
    TBytes part(error.begin(), error.begin() + static_cast<std::ptrdiff_t>(size));
    EXPECT_FALSE(ReadIcmpMessage(part, kRouter, Probe()).has_value()) << size;
  }
}

// One row per error: the ICMP type and code, and the status that both StatusOfIcmpError and the
// reader must give.
struct TErrorCase {
  std::uint8_t type;
  std::uint8_t code;
  std::uint32_t status;
};

TEST(IcmpPacketTest, ErrorsAboutOurRequestGiveTheirStatus) {
  // Code 13 of type 3 maps to host unreachable, like code 1.
  const TErrorCase cases[] = {
      {3, 0, ip_status::kDestNetUnreachable},  {3, 1, ip_status::kDestHostUnreachable},
      {3, 2, ip_status::kDestProtUnreachable}, {3, 3, ip_status::kDestPortUnreachable},
      {3, 4, ip_status::kPacketTooBig},        {3, 13, ip_status::kDestHostUnreachable},
      {11, 0, ip_status::kTtlExpiredTransit},  {11, 1, ip_status::kTtlExpiredReassem},
      {12, 0, ip_status::kParamProblem},       {4, 0, ip_status::kSourceQuench},
  };
  for (const TErrorCase& c : cases) {
    EXPECT_EQ(StatusOfIcmpError(c.type, c.code), c.status) << int{c.type} << '/' << int{c.code};
    auto answer = ReadIcmpPacket(ErrorAbout(c.type, c.code, kIdentifier), Probe());
    ASSERT_TRUE(answer.has_value()) << int{c.type} << '/' << int{c.code};
    EXPECT_EQ(answer->status, c.status);
    EXPECT_EQ(answer->from, kRouter);
    // An error carries no echo data, so dataSize is zero.
    EXPECT_EQ(answer->dataSize, 0);
  }
  // Types 0, 5 and 8 (echo reply, redirect, echo request) are not errors and map to no status.
  EXPECT_FALSE(StatusOfIcmpError(0, 0).has_value());
  EXPECT_FALSE(StatusOfIcmpError(5, 0).has_value());
  EXPECT_FALSE(StatusOfIcmpError(8, 0).has_value());
}

TEST(IcmpPacketTest, PingSocketRepliesNeedNoIdentifier) {
  // The kernel of a ping socket chose the identifier and delivers only replies to it.
  TEchoProbe probe = Probe();
  // Turns off only the identifier comparison; the sequence is still checked, as the last line
  // shows.
  probe.checkIdentifier = false;
  TBytes reply = EchoReply(0x1234, kSequence, 3);
  auto answer = ReadIcmpMessage(reply, kTarget, probe);
  ASSERT_TRUE(answer.has_value());
  EXPECT_EQ(answer->dataSize, 3);
  // The default probe still compares identifiers, so 0x1234 against 0xBEEF is rejected.
  EXPECT_FALSE(ReadIcmpMessage(reply, kTarget, Probe()).has_value());
  EXPECT_FALSE(ReadIcmpMessage(EchoReply(0x1234, kSequence + 1, 3), kTarget, probe).has_value());
}

}  // namespace
}  // namespace quenlar
