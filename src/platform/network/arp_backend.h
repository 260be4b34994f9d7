#pragma once
// The ARP facility's backend: the hardware address behind an IPv4 address.
#include <cstdint>
#include <memory>
#include <optional>

namespace quenlar {

class TArpBackend {
 public:
  virtual ~TArpBackend() = default;
  // The 48-bit MAC (first byte most significant) behind `address` (host order), or nothing
  // when it is not known. Thread-safe.
  virtual std::optional<std::uint64_t> HardwareAddress(std::uint32_t address) = 0;
};

// This computer's interfaces for its own addresses, the kernel's neighbour table
// (/proc/net/arp) for any other.
std::shared_ptr<TArpBackend> SystemArpBackend();

}  // namespace quenlar
