// Win32_NetworkAdapterConfiguration of this computer: one instance per interface with an IPv4
// address. The loopback interface is listed but not IP-enabled, so queries for the network
// adapters that carry traffic never pick it.
#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>

#include "platform/wmi/local_cimv2_classes.h"
#include "platform/wmi/local_file_reader.h"
#include "platform/wmi/local_machine_facts.h"
#include "platform/wmi/local_wmi_builder.h"
#include "util/string_utils.h"

namespace quenlar {
namespace {

// One interface gathered from getifaddrs. Addresses and Subnets are parallel: entry i of Subnets
// belongs to entry i of Addresses, and Ipv4Count is the index where the IPv6 entries begin.
struct TInterface {
  std::string Name;
  unsigned Index = 0;
  bool Loopback = false;
  std::vector<std::string> Addresses;  // IPv4 first, then IPv6, as Windows lists them
  std::vector<std::string> Subnets;    // a mask for IPv4, a prefix length for IPv6
  std::size_t Ipv4Count = 0;
};

// Counts the leading one bits of an IPv6 netmask, stopping after the first byte that is not 0xFF;
// bytes FF FF FF F0 00… give 8+8+8+4 = 28.
int PrefixLength(const in6_addr& mask) {
  int bits = 0;
  for (unsigned char byte : mask.s6_addr) {
    for (int bit = 7; bit >= 0 && (byte >> bit & 1) != 0; --bit) ++bits;
    if (byte != 0xFF) break;
  }
  return bits;
}

std::string AddressText(int family, const void* address) {
  char text[INET6_ADDRSTRLEN] = {};
  // An empty result marks a failed conversion; ReadInterfaces skips such addresses.
  if (::inet_ntop(family, address, text, sizeof text) == nullptr) return "";
  return text;
}

std::vector<TInterface> ReadInterfaces() {
  ifaddrs* list = nullptr;
  if (::getifaddrs(&list) != 0) return {};
  std::map<std::string, TInterface> byName;
  for (ifaddrs* entry = list; entry != nullptr; entry = entry->ifa_next) {
    if (entry->ifa_name == nullptr || entry->ifa_addr == nullptr) continue;
    int family = entry->ifa_addr->sa_family;
    if (family != AF_INET && family != AF_INET6) continue;
    // getifaddrs gives one entry per address, so entries are merged by interface name; the map's
    // name order is replaced by the index sort at the end.
    TInterface& item = byName[entry->ifa_name];
    item.Name = entry->ifa_name;
    item.Loopback = (entry->ifa_flags & IFF_LOOPBACK) != 0;
    if (family == AF_INET) {
      auto* address = reinterpret_cast<const sockaddr_in*>(entry->ifa_addr);
      auto* mask = reinterpret_cast<const sockaddr_in*>(entry->ifa_netmask);
      std::string text = AddressText(AF_INET, &address->sin_addr);
      if (text.empty()) continue;
      auto position = item.Addresses.begin() + static_cast<std::ptrdiff_t>(item.Ipv4Count);
      item.Addresses.insert(position, text);
      std::string maskText =
          mask != nullptr ? AddressText(AF_INET, &mask->sin_addr) : std::string("0.0.0.0");
      item.Subnets.insert(item.Subnets.begin() + static_cast<std::ptrdiff_t>(item.Ipv4Count),
                          maskText.empty() ? "0.0.0.0" : maskText);
      item.Ipv4Count++;
    } else {
      auto* address = reinterpret_cast<const sockaddr_in6*>(entry->ifa_addr);
      auto* mask = reinterpret_cast<const sockaddr_in6*>(entry->ifa_netmask);
      std::string text = AddressText(AF_INET6, &address->sin6_addr);
      if (text.empty()) continue;
      item.Addresses.push_back(text);
      // IPv6 subnets are prefix lengths written as text; with no mask the prefix is taken as 128.
      item.Subnets.push_back(mask != nullptr ? IntToStr(PrefixLength(mask->sin6_addr)) : "128");
    }
  }
  ::freeifaddrs(list);
  std::vector<TInterface> result;
  for (auto& [name, item] : byName) {
    // Interfaces with only IPv6 addresses are left out.
    if (item.Ipv4Count == 0) continue;
    // if_nametoindex returns 0 for a name that no longer exists.
    item.Index = ::if_nametoindex(name.c_str());
    result.push_back(std::move(item));
  }
  std::sort(result.begin(), result.end(),
            [](const TInterface& a, const TInterface& b) { return a.Index < b.Index; });
  return result;
}

// "AA:BB:CC:DD:EE:FF" of an Ethernet-style address; nothing for other or all-zero addresses.
std::optional<std::string> MacAddress(const std::string& name) {
  // The 17-character test keeps only six two-digit groups, so longer link-layer addresses and the
  // all-zero address give nothing.
  std::optional<std::string> text = ReadLocalAttribute("/sys/class/net/" + name + "/address");
  if (!text || text->size() != 17 || *text == "00:00:00:00:00:00") return std::nullopt;
  return UpperCase(*text);
}

std::optional<std::string> DriverName(const std::string& name) {
  std::error_code ec;
  std::filesystem::path driver =
      std::filesystem::read_symlink("/sys/class/net/" + name + "/device/driver", ec);
  // An interface without a device/driver link, such as loopback, gives nothing.
  if (ec || driver.filename().empty()) return std::nullopt;
  return driver.filename().string();
}

// Whether the interface's address came from DHCP, judged by the lease files the usual DHCP
// clients keep.
bool HasDhcpLease(const TInterface& item) {
  std::error_code ec;
  // systemd-networkd names its lease files by interface index.
  if (std::filesystem::exists("/run/systemd/netif/leases/" + IntToStr(item.Index), ec)) return true;
  for (const std::string& file :
       {"/var/lib/dhcp/dhclient." + item.Name + ".leases",
        "/var/lib/dhclient/dhclient-" + item.Name + ".leases",
        "/var/lib/dhcpcd/" + item.Name + ".lease", "/run/dhclient." + item.Name + ".pid"}) {
    // Existence errors count as absent; the first lease or pid file found decides.
    if (std::filesystem::exists(file, ec)) return true;
  }
  std::optional<std::string> shared = ReadLocalFile("/var/lib/dhcp/dhclient.leases");
  if (shared && shared->find("interface \"" + item.Name + "\"") != std::string::npos) return true;
  // A missing directory sets ec, and the loop does not run.
  for (std::filesystem::directory_iterator it("/var/lib/NetworkManager", ec), end; !ec && it != end;
       it.increment(ec)) {
    std::string file = it->path().filename().string();
    if (file.ends_with("-" + item.Name + ".lease")) return true;
  }
  return false;
}

std::string SettingId(unsigned index) {
  char text[40];
  // The index fills the last twelve hex digits: index 2 gives
  // {00000000-0000-0000-0000-000000000002}.
  std::snprintf(text, sizeof text, "{00000000-0000-0000-0000-%012X}", index);
  return text;
}

}  // namespace

std::vector<TWmiObject> LocalNetworkAdapterConfigurations() {
  // Routes and resolver settings are read once and shared by every interface.
  std::vector<TRouteEntry> routes =
      ParseRoutes(ReadLocalFile("/proc/net/route", 4 << 20).value_or(""));
  TResolverConfig resolver = ParseResolvConf(ReadLocalFile("/etc/resolv.conf").value_or(""));
  std::string host = LocalHostName();
  std::vector<TWmiObject> result;
  for (const TInterface& item : ReadInterfaces()) {
    std::string description =
        item.Loopback ? "Software Loopback Interface (" + item.Name + ")" : item.Name;
    char caption[32];
    // The index is zero-padded to eight digits: index 2 gives the prefix "[00000002] ".
    std::snprintf(caption, sizeof caption, "[%08u] ", item.Index);
    std::vector<TGateway> gateways = DefaultGateways(routes, item.Name);
    TWmiValue gatewayList = NullArray(TCimType::String);
    TWmiValue gatewayMetrics = NullArray(TCimType::UInt16);
    TWmiValue connectionMetric = TWmiValue::Null(TCimType::UInt32);
    // With no default gateway, the three gateway properties stay typed nulls.
    if (!gateways.empty()) {
      std::vector<std::string> addresses;
      std::vector<TWmiValue> metrics;
      for (const TGateway& gateway : gateways) {
        addresses.push_back(gateway.Address);
        // Metrics above 65535 are clamped to fit UInt16; IPConnectionMetric keeps the first
        // gateway's full metric.
        metrics.push_back(UInt16Value(std::min(gateway.Metric, 0xFFFF)));
      }
      gatewayList = StringArray(addresses);
      gatewayMetrics = TWmiValue::Array(TCimType::UInt16, std::move(metrics));
      connectionMetric = UInt32Value(gateways.front().Metric);
    }
    // Loopback is the only interface reported as not IP-enabled, which also nulls its DNS domain
    // and DNS servers and makes its DHCP flag false.
    bool enabled = !item.Loopback;
    TWmiObjectBuilder adapter("Win32_NetworkAdapterConfiguration");
    adapter.Add("Caption", TWmiValue::String(caption + description))
        .Add("DefaultIPGateway", gatewayList)
        .Add("Description", TWmiValue::String(description))
        .Add("DHCPEnabled", TWmiValue::Boolean(!item.Loopback && HasDhcpLease(item)))
        .Add("DNSDomain", resolver.Domain.empty() || !enabled ? TWmiValue::Null(TCimType::String)
                                                              : TWmiValue::String(resolver.Domain))
        .Add("DNSHostName", TWmiValue::String(host))
        .Add("DNSServerSearchOrder", resolver.Servers.empty() || !enabled
                                         ? NullArray(TCimType::String)
                                         : StringArray(resolver.Servers))
        .Add("GatewayCostMetric", gatewayMetrics)
        .Key("Index", UInt32Value(item.Index))
        .Add("InterfaceIndex", UInt32Value(item.Index))
        .Add("IPAddress", StringArray(item.Addresses))
        .Add("IPConnectionMetric", connectionMetric)
        .Add("IPEnabled", TWmiValue::Boolean(enabled))
        .Add("IPSubnet", StringArray(item.Subnets))
        .Add("MACAddress", TextOrNull(MacAddress(item.Name)))
        .Add("ServiceName", TextOrNull(DriverName(item.Name)))
        .Add("SettingID", TWmiValue::String(SettingId(item.Index)));
    result.push_back(adapter.Take());
  }
  return result;
}

}  // namespace quenlar
