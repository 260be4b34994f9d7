#include "platform/services/service_manager.h"

#include "platform/routing/computer_route.h"
#include "platform/routing/lab_backends.h"
#include "platform/services/local_service_manager.h"

namespace quenlar {

std::unique_ptr<TServiceManager> TServiceManager::Open(std::string_view computer, int& error) {
  error = service_error::kSuccess;
  switch (RouteComputer(computer)) {
    case TComputerRoute::Local:
      return MakeLocalServiceManager(DetectLocalServiceSources());
    case TComputerRoute::Lab:
      // The lab may have been removed since the name was routed; then the host is gone.
      if (std::shared_ptr<TLabBackends> lab = GetLabBackends()) {
        std::unique_ptr<TServiceManager> manager =
            lab->OpenServiceManager(BareComputerName(computer), error);
        if (manager) {
          error = service_error::kSuccess;
          return manager;
        }
        // A manager that could not be opened is never reported as a success.
        if (error == service_error::kSuccess) error = service_error::kRpcServerUnavailable;
        return nullptr;
      }
      break;
    case TComputerRoute::Unreachable:
      break;
  }
  error = service_error::kRpcServerUnavailable;
  return nullptr;
}

}  // namespace quenlar
