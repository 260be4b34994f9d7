/*
 * Tests the ARP lookups. ParseArpTable reads text laid out like the kernel's ARP table into pairs
 * of address and MAC. ParseHardwareAddress accepts only six colon-separated two-digit hex octets.
 * LookupHardwareAddress lets a lab route answer first, gives nothing for the loopback, and for
 * this computer's own IPv4 addresses returns the MAC that sysfs shows for the interface. Addresses
 * are 32-bit host-order values, and MACs are 48-bit values held in a uint64.
 */
#include "platform/network/arp_table.h"

#include <gtest/gtest.h>
#include <ifaddrs.h>
#include <netinet/in.h>

#include <fstream>
#include <string>
#include <vector>

#include "fake_network_backends.h"
#include "platform/network/arp_cache.h"

namespace quenlar {

// gtest finds this printer through argument-dependent lookup in TArpEntry's namespace, so a
// mismatch prints as hex address/MAC.
void PrintTo(const TArpEntry& entry, std::ostream* out) {
  *out << std::hex << entry.address << '/' << entry.hardwareAddress;
}

namespace {

TEST(ArpCacheTest, ReadsCompleteEntriesWithKnownHardwareAddresses) {
  const char* text =
      "IP address       HW type     Flags       HW address            Mask     Device\n"
      "192.0.2.1        0x1         0x2         02:fc:00:00:00:05     *        eth0\n"
      "192.0.2.7        0x1         0x0         00:00:00:00:00:00     *        eth0\n"
      "192.0.2.8        0x1         0x0         02:fc:00:00:00:08     *        eth0\n"
      "192.0.2.9        0x1         0x2         00:00:00:00:00:00     *        eth0\n"
      "10.0.0.20        0x1         0x6         AA:bb:CC:dd:EE:ff     *        eth1\r\n"
      "10.0.0.21        0x1         0x2         aa:bb:cc:dd:ee        *        eth1\n"
      "10.0.0.22        0x1         0x2         aa:bb:cc:dd:ee:fg     *        eth1\n"
      "10.0.0.23        0x1         0x2\n"
      "10.0.0.300       0x1         0x2         02:00:00:00:00:01     *        eth1\n"
      "\n"
      "172.16.0.1\t0x1\t0xa\t02:00:00:00:00:02\t*\tbr0";
  std::vector<TArpEntry> expected = {
      {0xC0000201, 0x02FC00000005},
      {0x0A000014, 0xAABBCCDDEEFF},
      {0xAC100001, 0x020000000002},
  };
  EXPECT_EQ(ParseArpTable(text), expected);
  EXPECT_TRUE(ParseArpTable("").empty());
  EXPECT_TRUE(ParseArpTable("IP address HW type Flags HW address Mask Device\n").empty());
}

TEST(ArpCacheTest, HardwareAddressesAreSixHexadecimalOctets) {
  const std::pair<const char*, std::optional<std::uint64_t>> cases[] = {
      {"02:fc:00:00:00:05", 0x02FC00000005},
      {"FF:FF:FF:FF:FF:FF", 0xFFFFFFFFFFFF},
      {"00:00:00:00:00:00", 0},
      {"02:fc:00:00:00", std::nullopt},
      {"02:fc:00:00:00:05:06", std::nullopt},
      {"02-fc-00-00-00-05", std::nullopt},
      {"2:fc:00:00:00:005", std::nullopt},
      {"0g:fc:00:00:00:05", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& [text, value] : cases) EXPECT_EQ(ParseHardwareAddress(text), value) << text;
}

TEST(ArpTableTest, TheLabAnswersFirst) {
  const std::map<std::uint32_t, std::uint64_t> macs{{0x7F000001, 0x0A0B0C0D0E0F},
                                                    {0x0A000005, 0x001122334455}};
  TScopedLabRoute lab(std::make_shared<TRecordingRoster>(std::map<std::string, std::uint32_t>{
                          {"PC1", 0x7F000001}, {"PC2", 0x0A000005}}),
                      [&](TRouteBackends& route) { route.arp = std::make_shared<TFakeArp>(macs); });
  EXPECT_EQ(LookupHardwareAddress(0x7F000001), 0x0A0B0C0D0E0Fu);
  EXPECT_EQ(LookupHardwareAddress(0x0A000005), 0x001122334455u);
}

TEST(ArpTableTest, TheLoopbackHasNoHardwareAddress) {
  EXPECT_EQ(LookupHardwareAddress(0x7F000001), std::nullopt);
}

// The MAC the kernel shows for an interface in sysfs, 0 when it has none.
std::uint64_t SysfsHardwareAddress(const std::string& interface) {
  // A missing file leaves text empty, parsing fails, and the result is 0.
  std::ifstream file("/sys/class/net/" + interface + "/address");
  std::string text;
  file >> text;
  return ParseHardwareAddress(text).value_or(0);
}

TEST(ArpTableTest, OwnAddressesGiveTheirInterfaceHardwareAddress) {
  ifaddrs* list = nullptr;
  ASSERT_EQ(getifaddrs(&list), 0);
  int checked = 0;
  for (const ifaddrs* entry = list; entry != nullptr; entry = entry->ifa_next) {
    if (entry->ifa_addr == nullptr || entry->ifa_addr->sa_family != AF_INET) continue;
    std::uint32_t address =
        ntohl(reinterpret_cast<const sockaddr_in*>(entry->ifa_addr)->sin_addr.s_addr);
    std::string interface = entry->ifa_name;
    // An alias label such as "eth0:1" is cut back to "eth0", because sysfs lists only the base
    // interface.
    interface = interface.substr(0, interface.find(':'));
    std::uint64_t mac = SysfsHardwareAddress(interface);
    // The loopback shows an all-zero MAC in sysfs, so no hardware address is expected for it.
    if (mac == 0) {
      EXPECT_EQ(LookupHardwareAddress(address), std::nullopt) << interface;
    } else {
      EXPECT_EQ(LookupHardwareAddress(address), mac) << interface;
    }
    ++checked;
  }
  freeifaddrs(list);
  EXPECT_GT(checked, 0);  // the loopback at least
}

}  // namespace
}  // namespace quenlar
