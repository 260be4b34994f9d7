#pragma once
// The kernel's neighbour table as /proc/net/arp shows it.
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace quenlar {

struct TArpEntry {
  std::uint32_t address = 0;  // host order
  std::uint64_t hardwareAddress = 0;

  bool operator==(const TArpEntry&) const = default;
};

// "02:fc:00:00:00:05": six hexadecimal octets separated by colons, first octet most significant.
std::optional<std::uint64_t> ParseHardwareAddress(std::string_view text);
// The complete entries (flag 0x2) with a known hardware address, in table order; the heading and
// malformed lines are skipped.
std::vector<TArpEntry> ParseArpTable(std::string_view text);

}  // namespace quenlar
