// TCP/IP settings, network server roles, address and MAC of a computer, read without WMI.
#include <memory>
#include <optional>
#include <string>

#include "collect/steps/nonwmi_steps.h"
#include "inventory/machine_info_conversions.h"
#include "platform/network/arp_table.h"
#include "platform/network/ipv4_address.h"
#include "platform/network/name_resolver.h"
#include "platform/registry/registry.h"
#include "platform/services/service_manager.h"
#include "platform/system/system_error_text.h"
#include "util/string_utils.h"

namespace quenlar {

namespace {

// An address equal to all ones counts as no address: ReadAddressAndMAC then leaves IPAddress empty
// and MAC at 0.
constexpr std::uint32_t kAddressNone = 0xFFFFFFFF;
// Winsock codes the resolver names in its error text.
constexpr int kWsaInProgress = 10036;
constexpr int kWsaNotInitialised = 10093;

// Names three resolver errors; any other code gives "Not Resolved".
std::string ResolveErrorText(int error) {
  switch (error) {
    case kWsaInProgress:
      return "WSAEInProgress";
    case resolve_error::kNetDown:
      return "WSAENetDown";
    case kWsaNotInitialised:
      return "WSANotInitialised";
    default:
      return "Not Resolved";
  }
}

// A key that is missing leaves its values empty; a value of the wrong type raises.
std::string ReadKeyString(TRegistry& registry, const std::string& key, const std::string& value) {
  // Each path is opened from the root with a leading backslash, so a read does not depend on the
  // key the previous read left open.
  if (!registry.OpenKeyReadOnly("\\" + key)) return "";
  return registry.ReadString(value);
}

// One try covers all four reads, so the first failing read skips the rest and raises ENetInfoError
// carrying the original text.
void ReadTcpipSettings(TRegistry& registry, TTcpipRec& info) {
  try {
    info.ImagePath =
        ReadKeyString(registry, "SYSTEM\\CurrentControlSet\\Services\\Tcpip", "ImagePath");
    const std::string parameters = "SYSTEM\\CurrentControlSet\\Services\\Tcpip\\Parameters";
    info.HostName = ReadKeyString(registry, parameters, "HostName");
    info.Domain = ReadKeyString(registry, parameters, "Domain");
    info.ProviderPath = ReadKeyString(
        registry, "SYSTEM\\CurrentControlSet\\Services\\Tcpip\\ServiceProvider", "ProviderPath");
  } catch (const std::exception& error) {
    throw ENetInfoError("Could not get TCPIP info from the registry : " +
                        std::string(error.what()));
  }
}

void ReadAddressAndMAC(const std::string& name, TTcpipRec& info) {
  std::string text;
  // A failed resolution raises with the resolver's text, for example "Not Resolved", which ends
  // GetTcpipInfo before the TCP/IP keys are read.
  if (!ResolveHostAddress(name, text)) throw Exception(text);
  if (StrToIP(text) == kAddressNone) return;
  info.IPAddress = text;
  // The MAC lookup needs the numeric address; text that ParseClassicIPv4 rejects keeps IPAddress
  // but leaves MAC at 0.
  const std::optional<std::uint32_t> address = ParseClassicIPv4(text);
  if (!address) return;
  if (const std::optional<std::uint64_t> mac = LookupHardwareAddress(*address)) {
    info.MAC = static_cast<std::int64_t>(*mac);
  }
}

}  // namespace

bool ResolveHostAddress(const std::string& name, std::string& text) {
  const TResolveResult result = ResolveHostName(name);
  if (result.error != resolve_error::kSuccess || result.addresses.empty()) {
    text = ResolveErrorText(result.error);
    return false;
  }
  // Only the first resolved address is reported.
  text = FormatIPv4(result.addresses.front());
  return true;
}

bool IsServiceRunning(const std::string& name, const std::string& service) {
  int error = 0;
  // The open error is dropped: a manager that cannot be opened simply counts as the service not
  // running.
  std::unique_ptr<TServiceManager> manager = TServiceManager::Open(AddUNCPrefix(name), error);
  if (manager == nullptr) return false;
  TServiceStatus status;
  if (manager->QueryStatus(service, status) != service_error::kSuccess) return false;
  return status.currentState == service_state::kRunning;
}

// The registry connection is checked first, then the three role queries, the address and MAC, and
// last the TCP/IP keys; a raise at any stage loses the later fields.
TTcpipRec GetTcpipInfo(const std::string& name) {
  TTcpipRec info;
  TRegistry registry(TRootKey::LocalMachine);
  // A blank name means this computer, so no remote connection is attempted.
  if (!Trim(name).empty() && !registry.RegistryConnect(AddUNCPrefix(name))) {
    throw ENetInfoError(SystemErrorText(registry.LastError()));
  }
  // Each role query opens its own service manager connection.
  info.IsDNSServer = IsServiceRunning(name, "DNS");
  info.IsDHCPServer = IsServiceRunning(name, "DHCPServer");
  info.IsWinsServer = IsServiceRunning(name, "Wins");
  ReadAddressAndMAC(name, info);
  ReadTcpipSettings(registry, info);
  return info;
}

}  // namespace quenlar
