#pragma once
// The network-management facility's backend: what one route answers about its servers and
// browse lists. Every call returns 0 or a Windows system error code, and is thread-safe.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/netapi/server_info.h"

namespace quenlar {

class TNetServerBackend {
 public:
  virtual ~TNetServerBackend() = default;
  // The level-101 information of the server `name` (bare). 53 when it cannot be reached.
  virtual int ServerGetInfo(const std::string& name, TServerInfo101& info) = 0;
  // The server's drive names ("C:") in drive order; 53 unreachable, 5 access denied.
  virtual int ServerDiskEnum(const std::string& name, std::vector<std::string>& drives) = 0;
  // The browse list of a domain or workgroup (empty: the home domain): the servers whose type
  // has a bit of `typeMask`. 6118 when no browse list exists for the domain.
  virtual int ServerEnum(const std::string& domain, std::uint32_t typeMask,
                         std::vector<TServerInfo101>& servers) = 0;
};

// This computer: its own server information and drives; it keeps no browse list (6118).
std::shared_ptr<TNetServerBackend> LocalNetServerBackend();
// Any other computer: unreachable (53), no browse list (6118).
std::shared_ptr<TNetServerBackend> UnreachableNetServerBackend();

}  // namespace quenlar
