#pragma once
// The WMI facility's backend: connects to one computer's WMI namespace.
#include <memory>

#include "platform/wmi/wmi_services.h"

namespace quenlar {

class TWmiConnector {
 public:
  virtual ~TWmiConnector() = default;
  // A connection to the namespace of params.MachineName ("NAME" or "\\NAME"), owned by the
  // caller; raises EWbemError with the code the computer refuses with. Thread-safe.
  virtual std::unique_ptr<TWmiServices> Connect(const TWmiConnectParams& params) = 0;
};

// This computer: the local provider.
std::shared_ptr<TWmiConnector> LocalWmiConnector();
// Any other computer: unreachable (0x800706BA, "The RPC server is unavailable.").
std::shared_ptr<TWmiConnector> UnreachableWmiConnector();

}  // namespace quenlar
