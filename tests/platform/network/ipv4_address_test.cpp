/*
 * Checks ParseClassicIPv4, which accepts one- to four-part dotted forms with decimal, octal and
 * hexadecimal parts. It is compared against a table, against the C library's inet_aton, and
 * against FormatIPv4's dotted output.
 */
#include "platform/network/ipv4_address.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace quenlar {
namespace {

struct TParseCase {
  const char* text;
  std::optional<std::uint32_t> address;
};

TEST(Ipv4AddressTest, ParsesEveryClassicForm) {
  // In n parts, the last part fills the remaining 32 - 8 × (n - 1) bits. "10.1.515" puts 515 =
  // 0x203 into the low 16 bits, giving 0x0A010203, while 65536 in that place is too big.
  const TParseCase cases[] = {
      {"127.1.0.7", 0x7F010007},
      {"0.0.0.0", 0},
      {"255.255.255.255", 0xFFFFFFFF},
      {"10.1.2", 0x0A010002},    // the last part fills 16 bits
      {"10.65535", 0x0A00FFFF},  // ... 24 bits
      {"10.1.515", 0x0A010203},
      {"3232235777", 0xC0A80101},  // one part is the whole address
      {"0x7f.1", 0x7F000001},      // hexadecimal
      {"0X7F.0xA.0.1", 0x7F0A0001},
      {"010.0.0.1", 0x08000001},  // octal
      {"0.0.0.00", 0},
      {"0377.0xff.255.0", 0xFFFFFF00},
      {"", std::nullopt},
      {"   ", std::nullopt},
      {" 1.2.3.4", std::nullopt},
      {"1.2.3.4 ", std::nullopt},
      {"1.2.3.4x", std::nullopt},
      {"1.2.3.4.5", std::nullopt},
      {"1.2.3.", std::nullopt},
      {".1.2.3", std::nullopt},
      {"1..2", std::nullopt},
      {"256.0.0.1", std::nullopt},
      {"1.2.3.256", std::nullopt},
      {"1.2.65536", std::nullopt},
      {"1.16777216", std::nullopt},
      {"4294967296", std::nullopt},
      {"08.1.1.1", std::nullopt},  // 8 is no octal digit
      {"0x.1.1.1", std::nullopt},
      {"0xg", std::nullopt},
      {"+1.2.3.4", std::nullopt},
      {"-1", std::nullopt},
      {"host.example", std::nullopt},
  };
  for (const TParseCase& c : cases) {
    EXPECT_EQ(ParseClassicIPv4(c.text), c.address) << '"' << c.text << '"';
  }
}

TEST(Ipv4AddressTest, AgreesWithTheCLibraryWhereNoBlanksAreInvolved) {
  // inet_aton also takes text after a blank; everything else it decides as we do.
  const char* texts[] = {
      "1",         "1.2",           "1.2.3",          "1.2.3.4",      "0x1.0x2",
      "0777.1",    "0xffffffff",    "037777777777",   "040000000000", "9.9.9.9.",
      "1.0x100.1", "00000000001.1", "0x00000000ff.1", "1.2.3.0x",     "99999999999999999999",
      "1.-1"};
  // The texts sit near the limits: 0xffffffff and its octal twin 037777777777 must be accepted
  // alike, and the one-too-big 040000000000 or a 20-digit number rejected alike.
  for (const char* text : texts) {
    in_addr expected{};
    bool accepted = inet_aton(text, &expected) != 0;
    auto parsed = ParseClassicIPv4(text);
    // ASSERT stops at the first text on which the two disagree about acceptance, before an empty
    // *parsed could be read.
    ASSERT_EQ(parsed.has_value(), accepted) << text;
    if (accepted) {
      // inet_aton writes network byte order, so ntohl turns it into the host-order value the
      // parser returns.
      EXPECT_EQ(*parsed, ntohl(expected.s_addr)) << text;
    }
  }
}

TEST(Ipv4AddressTest, ReadsOnlyTheGivenCharacters) {
  std::string text = "10.0.0.12";
  EXPECT_EQ(ParseClassicIPv4(std::string_view(text).substr(0, 8)), 0x0A000001u);
}

TEST(Ipv4AddressTest, FormatsDottedDecimal) {
  EXPECT_EQ(FormatIPv4(0x7F010007), "127.1.0.7");
  EXPECT_EQ(FormatIPv4(0), "0.0.0.0");
  EXPECT_EQ(FormatIPv4(0xFFFFFFFF), "255.255.255.255");
  EXPECT_EQ(FormatIPv4(0xC0A80A01), "192.168.10.1");
  // Each formatted address must parse back to itself.
  for (std::uint32_t address : {0x01020304u, 0x0A00FF00u, 0x80000001u}) {
    EXPECT_EQ(ParseClassicIPv4(FormatIPv4(address)), address);
  }
}

}  // namespace
}  // namespace quenlar
