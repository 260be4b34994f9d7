#pragma once
// One table maps each route (this computer, a lab host, any other computer) to one backend per
// facility. The facilities route through it and never ask who answers; a later backend (a real
// remote protocol for "any other computer", say) is one entry of the table, not a change of any
// caller.
//
// A table is immutable once installed (process_context.h); its backends are shared by every
// thread of the process and must be thread-safe.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/routing/computer_route.h"

namespace quenlar {

class TRegistryConnector;
class TWmiConnector;
class TNetServerBackend;
class TServiceManagerBackend;
class TNameResolverBackend;
class TIcmpEchoBackend;
class TArpBackend;
class TShareBackend;
class TWinNTContainerBackend;
class TDirectoryServerBackend;
class TNameTableBackend;

// The hosts of the lab route. Thread-safe; may raise the lab's error when the lab is faulty.
class THostRoster {
 public:
  virtual ~THostRoster() = default;
  // True for a host of this bare name or dotted address (letter case ignored), online or not.
  virtual bool KnowsHost(const std::string& name) = 0;
  // True for a host at this address (host order), online or not.
  virtual bool KnowsAddress(std::uint32_t address) = 0;
};

// One backend per facility, for one route. Never nullptr in an installed table.
struct TRouteBackends {
  std::shared_ptr<TRegistryConnector> registry;      // platform/registry/registry_connector.h
  std::shared_ptr<TWmiConnector> wmi;                // platform/wmi/wmi_connector.h
  std::shared_ptr<TNetServerBackend> netServer;      // platform/netapi/net_server_backend.h
  std::shared_ptr<TServiceManagerBackend> services;  // platform/services/service_manager_backend.h
  std::shared_ptr<TNameResolverBackend> names;       // platform/network/name_resolver_backend.h
  std::shared_ptr<TIcmpEchoBackend> echo;            // platform/network/icmp_echo_backend.h
  std::shared_ptr<TArpBackend> arp;                  // platform/network/arp_backend.h
  std::shared_ptr<TShareBackend> shares;             // platform/files/share_backend.h
  std::shared_ptr<TWinNTContainerBackend> winnt;     // platform/directory/winnt_container_backend.h
  std::shared_ptr<TDirectoryServerBackend> directory;  // directory/directory_server_backend.h
  std::shared_ptr<TNameTableBackend> nameTable;        // network/name_table_backend.h
};

struct TBackendTable {
  TRouteBackends local;  // this computer
  TRouteBackends lab;    // the hosts of `labHosts`; the lab keeps the browse lists too
  TRouteBackends other;  // any other computer
  // nullptr: there is no lab, and no name takes the lab route.
  std::shared_ptr<THostRoster> labHosts;

  // Accepts "NAME" or "\\NAME"; see RouteComputer.
  TComputerRoute Route(std::string_view computerName) const;
  // An address of a lab host takes the lab route, any other address the other route (this
  // computer's own addresses included: the native backends answer for both).
  TComputerRoute RouteAddress(std::uint32_t address) const;
  const TRouteBackends& For(TComputerRoute route) const;
  const TRouteBackends& ForComputer(std::string_view computerName) const {
    return For(Route(computerName));
  }
};

// This computer's native backends; for every other computer the answers of an unreachable
// Windows computer (the system resolver, real echoes and the kernel's ARP table where the
// network itself answers). Until a lab is installed the lab route answers as the other route.
TBackendTable DefaultBackendTable();

}  // namespace quenlar
