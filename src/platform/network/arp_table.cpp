/*
 * Finds the MAC behind an IPv4 address. LookupHardwareAddress asks the current backend table for
 * the address's route and calls that route's ARP backend. The system backend first looks at this
 * computer's interfaces through getifaddrs. Only when no interface holds the address does it read
 * /proc/net/arp, afresh on each call. Nothing is kept between calls.
 */
#include "platform/network/arp_table.h"

#include <ifaddrs.h>
#include <linux/if_packet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "platform/network/arp_backend.h"
#include "platform/network/arp_cache.h"
#include "platform/routing/backend_table.h"
#include "platform/system/process_context.h"

namespace quenlar {

namespace {

constexpr const char* kArpTablePath = "/proc/net/arp";

// The interface an address alias ("eth0:1") belongs to.
std::string InterfaceOf(const char* name) {
  // "eth0:1" becomes "eth0"; a name without a colon stays whole.
  std::string interface(name);
  if (auto colon = interface.find(':'); colon != std::string::npos) interface.resize(colon);
  return interface;
}

// This computer's own addresses answer with the MAC of their interface. The outer nothing means
// the address is not ours; an interface without a MAC (the loopback) gives an inner nothing.
std::optional<std::optional<std::uint64_t>> OwnHardwareAddress(std::uint32_t address) {
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return std::nullopt;
  // The address may be listed before or after its interface's packet entry, so the MAC is looked
  // up only after the whole list has been read.
  std::map<std::string, std::uint64_t> macs;
  std::optional<std::string> owner;
  for (const ifaddrs* entry = list; entry != nullptr; entry = entry->ifa_next) {
    if (entry->ifa_addr == nullptr || entry->ifa_name == nullptr) continue;
    if (entry->ifa_addr->sa_family == AF_PACKET) {
      const auto* link = reinterpret_cast<const sockaddr_ll*>(entry->ifa_addr);
      // Link addresses of any other length are left out, so their interface ends up with no MAC.
      if (link->sll_halen != 6) continue;
      std::uint64_t mac = 0;
      for (int i = 0; i < 6; ++i) mac = mac << 8 | link->sll_addr[i];
      macs[entry->ifa_name] = mac;
    } else if (entry->ifa_addr->sa_family == AF_INET && !owner) {
      const auto* inet = reinterpret_cast<const sockaddr_in*>(entry->ifa_addr);
      if (ntohl(inet->sin_addr.s_addr) == address) owner = InterfaceOf(entry->ifa_name);
    }
  }
  freeifaddrs(list);
  // This includes a failed getifaddrs: the caller then falls back to the neighbour table.
  if (!owner) return std::nullopt;
  auto found = macs.find(*owner);
  // A zero MAC counts as none. The address is still ours, so the neighbour table is not consulted.
  if (found == macs.end() || found->second == 0) return std::optional<std::uint64_t>();
  return std::optional<std::uint64_t>(found->second);
}

std::optional<std::uint64_t> NeighbourHardwareAddress(std::uint32_t address) {
  std::ifstream file(kArpTablePath);
  if (!file) return std::nullopt;
  std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  // The first entry for the address, in table order, wins.
  for (const TArpEntry& entry : ParseArpTable(text)) {
    if (entry.address == address) return entry.hardwareAddress;
  }
  return std::nullopt;
}

class TSystemArp final : public TArpBackend {
 public:
  std::optional<std::uint64_t> HardwareAddress(std::uint32_t address) override {
    // An inner nothing is returned as it is.
    if (auto own = OwnHardwareAddress(address)) return *own;
    return NeighbourHardwareAddress(address);
  }
};

}  // namespace

std::shared_ptr<TArpBackend> SystemArpBackend() {
  return std::make_shared<TSystemArp>();
}

std::optional<std::uint64_t> LookupHardwareAddress(std::uint32_t address) {
  // Holding the shared pointer keeps this table alive for the length of the call.
  std::shared_ptr<const TBackendTable> table = CurrentBackends();
  return table->For(table->RouteAddress(address)).arp->HardwareAddress(address);
}

}  // namespace quenlar
