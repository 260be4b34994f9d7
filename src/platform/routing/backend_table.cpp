/*
 * Decides which set of backends answers for a computer and builds the default sets. A name or
 * address is classified as Local, Lab or Other, and For hands back the TRouteBackends of that
 * route, whose members each facility then calls. In the default table the local route uses this
 * computer's backends and the other route unreachable ones, and the lab route starts as a copy of
 * the other route.
 */
#include "platform/routing/backend_table.h"

#include "platform/directory/directory_server_backend.h"
#include "platform/directory/winnt_container_backend.h"
#include "platform/files/share_backend.h"
#include "platform/netapi/net_server_backend.h"
#include "platform/network/arp_backend.h"
#include "platform/network/icmp_echo_backend.h"
#include "platform/network/name_resolver_backend.h"
#include "platform/network/name_table_backend.h"
#include "platform/registry/registry_connector.h"
#include "platform/services/service_manager_backend.h"
#include "platform/wmi/wmi_connector.h"

namespace quenlar {

TComputerRoute TBackendTable::Route(std::string_view computerName) const {
  std::string name = BareComputerName(computerName);
  // The local test runs first, so a name that is both local and a lab host routes Local.
  if (IsLocalComputerName(name)) return TComputerRoute::Local;
  // Without a lab host list, every non-local name routes Other.
  if (labHosts != nullptr && labHosts->KnowsHost(name)) return TComputerRoute::Lab;
  return TComputerRoute::Other;
}

// Addresses are never classified Local here; only a known lab address leaves Other.
TComputerRoute TBackendTable::RouteAddress(std::uint32_t address) const {
  if (labHosts != nullptr && labHosts->KnowsAddress(address)) return TComputerRoute::Lab;
  return TComputerRoute::Other;
}

const TRouteBackends& TBackendTable::For(TComputerRoute route) const {
  switch (route) {
    case TComputerRoute::Local:
      return local;
    case TComputerRoute::Lab:
      return lab;
    case TComputerRoute::Other:
      // Other, and any value outside the enum, falls through to `other`.
      break;
  }
  return other;
}

TBackendTable DefaultBackendTable() {
  TBackendTable table;
  table.local = TRouteBackends{.registry = LocalRegistryConnector(),
                               .wmi = LocalWmiConnector(),
                               .netServer = LocalNetServerBackend(),
                               .services = LocalServiceManagerBackend(),
                               .names = ThisComputerNameBackend(),
                               .echo = SocketEchoBackend(),
                               .arp = SystemArpBackend(),
                               .shares = LocalShareBackend(),
                               .winnt = LocalWinNTContainerBackend(),
                               .directory = SystemDirectoryServerBackend(),
                               .nameTable = SystemNameTableBackend()};
  table.other = TRouteBackends{.registry = UnreachableRegistryConnector(),
                               .wmi = UnreachableWmiConnector(),
                               .netServer = UnreachableNetServerBackend(),
                               .services = UnreachableServiceManagerBackend(),
                               .names = SystemNameBackend(),
                               .echo = SocketEchoBackend(),
                               .arp = SystemArpBackend(),
                               .shares = MountedShareBackend(),
                               .winnt = UnreachableWinNTContainerBackend(),
                               .directory = SystemDirectoryServerBackend(),
                               .nameTable = SystemNameTableBackend()};
  // A copy of the other route, so until its members are replaced, a lab computer is answered
  // exactly as an unreachable one.
  table.lab = table.other;
  return table;
}

}  // namespace quenlar
