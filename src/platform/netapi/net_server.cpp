#include "platform/netapi/net_server.h"

#include <algorithm>
#include <memory>

#include "platform/netapi/local_server.h"
#include "platform/routing/computer_route.h"
#include "platform/routing/lab_backends.h"
#include "util/string_utils.h"

namespace quenlar {

int NetServerGetInfo101(std::string_view server, TServerInfo101& info) {
  info = TServerInfo101{};
  switch (RouteComputer(server)) {
    case TComputerRoute::Local:
      info = LocalServerInfo101();
      return net_error::kSuccess;
    case TComputerRoute::Lab:
      // The lab may have been removed since the name was routed; then the host is gone.
      if (std::shared_ptr<TLabBackends> lab = GetLabBackends())
        return lab->ServerGetInfo(BareComputerName(server), info);
      break;
    case TComputerRoute::Unreachable:
      break;
  }
  return net_error::kBadNetPath;
}

int NetServerEnum101(std::string_view domain, std::uint32_t typeMask,
                     std::vector<TServerInfo101>& servers) {
  servers.clear();
  std::shared_ptr<TLabBackends> lab = GetLabBackends();
  // Without the lab this computer is alone: no browser keeps a list for any domain.
  if (!lab) return net_error::kNoBrowserServersFound;
  int error = lab->ServerEnum(Trim(domain), typeMask, servers);
  std::stable_sort(servers.begin(), servers.end(),
                   [](const TServerInfo101& a, const TServerInfo101& b) {
                     return CompareText(a.name, b.name) < 0;
                   });
  return error;
}

int NetServerDiskEnum(std::string_view server, std::vector<std::string>& drives) {
  drives.clear();
  switch (RouteComputer(server)) {
    case TComputerRoute::Local:
      drives = LocalDriveNames();
      return net_error::kSuccess;
    case TComputerRoute::Lab:
      if (std::shared_ptr<TLabBackends> lab = GetLabBackends())
        return lab->ServerDiskEnum(BareComputerName(server), drives);
      break;
    case TComputerRoute::Unreachable:
      break;
  }
  return net_error::kBadNetPath;
}

}  // namespace quenlar
