// TCP/IP, network card and service keys of a lab host's machine hive.
#include <algorithm>

#include "lab/lab_registry_derive.h"
#include "lab/lab_registry_values.h"
#include "lab/lab_services.h"
#include "platform/registry/key_path.h"

namespace quenlar {

namespace {

const char* const kServices = "SYSTEM\\CurrentControlSet\\Services";

THiveKey& Key(THiveKey& root, std::string_view path) {
  return root.Create(SplitKeyPath(path));
}

// Empty text writes no value at all, so an absent fact leaves the value absent rather than empty.
void SetText(THiveKey& key, std::string_view name, const std::string& text) {
  if (!text.empty()) key.SetValue(name, LabRegString(text));
}

// Start is the fact's start mode as a number. A service without a display name shows its key name,
// and ImagePath, ObjectName and Description appear only when their facts are set.
void DeriveService(const TLabService& service, THiveKey& services) {
  THiveKey& key = services.AddChild(service.name);
  key.SetValue("Type", LabRegDword(LabServiceType(service)));
  key.SetValue("Start", LabRegDword(static_cast<std::uint32_t>(service.startMode)));
  if (!service.path.empty()) key.SetValue("ImagePath", LabRegExpandString(service.path));
  key.SetValue("DisplayName",
               LabRegString(service.displayName.empty() ? service.name : service.displayName));
  SetText(key, "ObjectName", service.account);
  SetText(key, "Description", service.description);
}

// The adapter the host's own address is on; its DNS names are the host's.
const TLabAdapter* PrimaryAdapter(const TLabHost& host) {
  // Falls back to the first adapter when none carries the host's address, and to null when the
  // host has no adapters.
  const auto found = std::find_if(host.adapters.begin(), host.adapters.end(),
                                  [&](const TLabAdapter& a) { return a.address == host.address; });
  if (found != host.adapters.end()) return &*found;
  return host.adapters.empty() ? nullptr : &host.adapters.front();
}

void DeriveTcpipParameters(const TLabHost& host, THiveKey& tcpip) {
  const TLabAdapter* primary = PrimaryAdapter(host);
  // Without an adapter DNS host name, the computer name is used. Without any adapter, the domain
  // is written as an empty string rather than left out.
  const std::string hostName =
      primary != nullptr && !primary->dnsHost.empty() ? primary->dnsHost : host.name;
  const std::string domain = primary != nullptr ? primary->dnsDomain : std::string();
  THiveKey& parameters = tcpip.AddChild("Parameters");
  parameters.SetValue("Hostname", LabRegString(hostName));
  parameters.SetValue("NV Hostname", LabRegString(hostName));
  parameters.SetValue("Domain", LabRegString(domain));
  parameters.SetValue("NV Domain", LabRegString(domain));
  THiveKey& interfaces = parameters.AddChild("Interfaces");
  for (std::size_t i = 0; i < host.adapters.size(); ++i) {
    const TLabAdapter& adapter = host.adapters[i];
    if (adapter.address == 0) continue;  // TCP/IP is not bound to it
    // The GUID comes from the adapter's index in the full list, skipped adapters included, so it
    // matches the ServiceName given to the network card with that index.
    THiveKey& key = interfaces.AddChild(LabAdapterGuid(host, i));
    key.SetValue("EnableDHCP", LabRegDword(adapter.dhcp ? 1 : 0));
    const std::string address = LabDottedAddress(adapter.address);
    const std::string mask = LabDottedAddress(adapter.mask);
    std::vector<std::string> gateway;
    // A zero gateway leaves the list empty, giving an empty multi-string value.
    if (adapter.gateway != 0) gateway.push_back(LabDottedAddress(adapter.gateway));
    if (adapter.dhcp) {
      // A leased configuration lives in the Dhcp* values; the static ones stay zero.
      key.SetValue("IPAddress", LabRegMultiString({"0.0.0.0"}));
      key.SetValue("SubnetMask", LabRegMultiString({"0.0.0.0"}));
      key.SetValue("DhcpIPAddress", LabRegString(address));
      key.SetValue("DhcpSubnetMask", LabRegString(mask));
      key.SetValue("DhcpDefaultGateway", LabRegMultiString(gateway));
    } else {
      key.SetValue("IPAddress", LabRegMultiString({address}));
      key.SetValue("SubnetMask", LabRegMultiString({mask}));
      key.SetValue("DefaultGateway", LabRegMultiString(gateway));
    }
    SetText(key, "Domain", adapter.dnsDomain);
  }
}

void DeriveNetworkCards(const TLabHost& host, THiveKey& machine) {
  THiveKey& cards = Key(machine, "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\NetworkCards");
  for (std::size_t i = 0; i < host.adapters.size(); ++i) {
    // Cards are numbered from 1 in adapter order, and every adapter gets one whether or not TCP/IP
    // is bound to it.
    THiveKey& card = cards.AddChild(std::to_string(i + 1));
    SetText(card, "Description", host.adapters[i].description);
    card.SetValue("ServiceName", LabRegString(LabAdapterGuid(host, i)));
  }
}

}  // namespace

void DeriveNetworkKeys(const TLabHost& host, THiveKey& machine) {
  // The facts' services are written first so the Tcpip check below can see one of them.
  THiveKey& services = Key(machine, kServices);
  for (const TLabService& service : host.services) DeriveService(service, services);
  // Every NT host runs the TCP/IP driver; a service fact of that name takes precedence.
  const bool tcpipKnown = services.Child("Tcpip") != nullptr;
  THiveKey& tcpip = services.AddChild("Tcpip");
  // When a fact defined Tcpip, its Type, Start and DisplayName stay as given. ImagePath is still
  // added if the fact had no path.
  if (!tcpipKnown) {
    tcpip.SetValue("Type", LabRegDword(1));
    tcpip.SetValue("Start", LabRegDword(1));
    tcpip.SetValue("DisplayName", LabRegString("TCP/IP Protocol Driver"));
  }
  if (tcpip.Value("ImagePath") == nullptr) {
    tcpip.SetValue("ImagePath", LabRegExpandString("system32\\DRIVERS\\tcpip.sys"));
  }
  tcpip.AddChild("ServiceProvider")
      .SetValue("ProviderPath", LabRegExpandString("%SystemRoot%\\System32\\wsock32.dll"));
  DeriveTcpipParameters(host, tcpip);
  // Only hosts for which LabImpliedClusterService yields a service get a cluster service key,
  // written like any service fact.
  if (auto clusSvc = LabImpliedClusterService(host)) DeriveService(*clusSvc, services);
  DeriveNetworkCards(host, machine);
}

}  // namespace quenlar
