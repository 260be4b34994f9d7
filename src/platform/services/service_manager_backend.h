#pragma once
// The service-control facility's backend: opens one computer's service control manager.
#include <memory>
#include <string>

#include "platform/services/service_manager.h"

namespace quenlar {

class TServiceManagerBackend {
 public:
  virtual ~TServiceManagerBackend() = default;
  // The manager of the computer `name` (bare), owned by the caller, with `error` 0; or nullptr
  // with `error` set (5 access denied, 1722 unreachable). Thread-safe.
  virtual std::unique_ptr<TServiceManager> Open(const std::string& name, int& error) = 0;
};

// This computer: its init system (systemd or the product's supervisor).
std::shared_ptr<TServiceManagerBackend> LocalServiceManagerBackend();
// Any other computer: unreachable (1722).
std::shared_ptr<TServiceManagerBackend> UnreachableServiceManagerBackend();

}  // namespace quenlar
