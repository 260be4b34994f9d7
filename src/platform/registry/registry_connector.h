#pragma once
// The registry facility's backend: connects to one computer's store for a root key.
#include <memory>
#include <string>

#include "platform/registry/registry_backend.h"

namespace quenlar {

class TRegistryConnector {
 public:
  virtual ~TRegistryConnector() = default;
  // The store of the computer `name` (bare, without backslashes) for `root`; never nullptr
  // unless `error` is set. `error` is 0, or the Windows code the connection fails with (53
  // unreachable, 5 access denied), and the store then fails every call the same way. The
  // store is the caller's to keep; it may outlive the connector. Thread-safe.
  virtual std::shared_ptr<TRegistryBackend> Connect(const std::string& name, TRootKey root,
                                                    int& error) = 0;
};

// This computer: the hive files under the machine root.
std::shared_ptr<TRegistryConnector> LocalRegistryConnector();
// Any other computer: unreachable (53).
std::shared_ptr<TRegistryConnector> UnreachableRegistryConnector();

}  // namespace quenlar
