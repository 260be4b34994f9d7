/*
 * Checks the conversions between dotted IPv4 text and a 32-bit value that keeps the first octet in
 * its lowest byte, and the network/prefix text built from an address and a mask. StrToIP returns
 * 0xFFFFFFFF for any text it refuses, and IPToStr turns values back into text. NetworkStr ANDs the
 * address with the mask and counts the prefix length from the mask's top bits.
 */
#include <gtest/gtest.h>

#include "inventory/machine_info_conversions.h"

namespace quenlar {
namespace {

TEST(StrToIPTest, ClassicParser) {
  const std::pair<const char*, std::uint32_t> cases[] = {
      {"192.168.1.10", 0x0A01A8C0},  // first octet in the lowest byte
      {"0.0.0.0", 0},
      {"255.255.255.0", 0x00FFFFFF},
      {"10.1.2.3", 0x0302010A},
      {"127.1", 0x0100007F},  // the short forms the classic parser accepts
      {"", 0xFFFFFFFF},
      {"not an address", 0xFFFFFFFF},
      {"256.1.1.1", 0xFFFFFFFF},
      {"1.2.3.4.5", 0xFFFFFFFF},
      {"1.2.3.4 junk", 0xFFFFFFFF},  // no trailing text after the address
      {"1.2.3.4 ", 0xFFFFFFFF},
  };
  for (const auto& [text, value] : cases) EXPECT_EQ(StrToIP(text), value) << text;
  // The view is nine bytes long, with a NUL after the address, and the bytes after it count as
  // trailing text, so the whole view is refused.
  EXPECT_EQ(StrToIP(std::string_view("1.2.3.4\0x", 9)), 0xFFFFFFFFu);
}

TEST(IPToStrTest, LowestByteFirst) {
  const std::pair<std::uint32_t, const char*> cases[] = {
      {0x0A01A8C0, "192.168.1.10"},
      {0, "0.0.0.0"},
      {0xFFFFFFFF, "255.255.255.255"},
      {0x0100007F, "127.0.0.1"},
  };
  for (const auto& [value, text] : cases) EXPECT_EQ(IPToStr(value), text) << text;
  EXPECT_EQ(IPToStr(StrToIP("172.16.254.3")), "172.16.254.3");
}

TEST(NetworkStrTest, NetworkAndPrefix) {
  struct Case {
    const char* ip;
    const char* mask;
    const char* expected;
  };
  const Case cases[] = {
      {"192.168.1.10", "255.255.255.0", "192.168.1.0/24"},
      {"10.1.2.3", "255.255.0.255", "10.1.0.3/0"},  // not contiguous
      {"10.1.2.3", "255.0.0.0", "10.0.0.0/8"},
      {"172.16.5.4", "255.255.240.0", "172.16.0.0/20"},
      {"10.1.2.3", "255.255.255.255", "10.1.2.3/32"},
      {"10.1.2.3", "0.0.0.0", "0.0.0.0/0"},
      {"10.1.2.3", "0.255.255.255", "0.1.2.3/0"},  // ones not from the top
      {"10.1.2.3", "255.255.255.254", "10.1.2.2/31"},
      {"10.1.2.3", "128.0.0.0", "0.0.0.0/1"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(NetworkStr(StrToIP(c.ip), StrToIP(c.mask)), c.expected) << c.ip << " " << c.mask;
  }
}

}  // namespace
}  // namespace quenlar
