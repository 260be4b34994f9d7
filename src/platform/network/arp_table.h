#pragma once
// The hardware address behind an IPv4 address: a lab host reports its own MAC, this computer
// its interfaces' MACs, any other address the kernel's neighbour table (/proc/net/arp).
#include <cstdint>
#include <optional>

namespace quenlar {

// The 48-bit MAC, first byte most significant; nothing when the address is not known.
std::optional<std::uint64_t> LookupHardwareAddress(std::uint32_t address);

}  // namespace quenlar
