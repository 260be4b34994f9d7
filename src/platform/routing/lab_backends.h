#pragma once
// The lab sits above the platform, so it plugs its backends in here; the routing asks them
// about every computer name that is not this computer. Without installed backends no name is
// a lab host.
#include <memory>
#include <string>

#include "platform/registry/registry.h"

namespace quenlar {

class TRegistryBackend;
class TWmiServices;
struct TWmiConnectParams;

class TLabBackends {
 public:
  virtual ~TLabBackends() = default;
  // True when the lab has a host of this bare name (letter case ignored).
  virtual bool KnowsHost(const std::string& name) = 0;
  // Raises EWbemError as the host's WMI would.
  virtual std::unique_ptr<TWmiServices> ConnectWmi(const TWmiConnectParams& params) = 0;
  // `error` is set (and every call of the result fails with it) when the host's registry
  // cannot be reached.
  virtual std::shared_ptr<TRegistryBackend> ConnectRegistry(const std::string& name, TRootKey root,
                                                            int& error) = 0;
};

// Thread-safe; nullptr removes the backends.
void SetLabBackends(std::shared_ptr<TLabBackends> backends);
std::shared_ptr<TLabBackends> GetLabBackends();

}  // namespace quenlar
