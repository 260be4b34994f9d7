/*
 * Opens a service control manager by routing the computer name through the installed backend
 * table. The local backend builds this computer's manager afresh on each open, and the unreachable
 * one always fails with 1722. The base TServiceManager answers 1 (not supported) for every
 * optional call, so a manager overrides only the calls it offers.
 */
#include "platform/services/service_manager.h"

#include "platform/routing/backend_table.h"
#include "platform/services/local_service_manager.h"
#include "platform/services/service_manager_backend.h"
#include "platform/system/process_context.h"

namespace quenlar {

namespace {

class TLocalServiceManagerBackend final : public TServiceManagerBackend {
 public:
  std::unique_ptr<TServiceManager> Open(const std::string&, int& error) override {
    error = service_error::kSuccess;
    // The name is not used; each open detects the init system again, so the manager matches
    // whether systemd runs at that moment.
    return MakeLocalServiceManager(DetectLocalServiceSources());
  }
};

class TUnreachableServiceManagerBackend final : public TServiceManagerBackend {
 public:
  std::unique_ptr<TServiceManager> Open(const std::string&, int& error) override {
    // Answers as an unreachable Windows computer does: RPC server unavailable, and no manager.
    error = service_error::kRpcServerUnavailable;
    return nullptr;
  }
};

}  // namespace

std::shared_ptr<TServiceManagerBackend> LocalServiceManagerBackend() {
  return std::make_shared<TLocalServiceManagerBackend>();
}

std::shared_ptr<TServiceManagerBackend> UnreachableServiceManagerBackend() {
  return std::make_shared<TUnreachableServiceManagerBackend>();
}

std::unique_ptr<TServiceManager> TServiceManager::Open(std::string_view computer, int& error) {
  error = service_error::kSuccess;
  // The local shared_ptr keeps this table alive for the whole call, whatever table is installed
  // meanwhile.
  std::shared_ptr<const TBackendTable> table = CurrentBackends();
  std::unique_ptr<TServiceManager> manager =
      table->ForComputer(computer).services->Open(BareComputerName(computer), error);
  if (manager) {
    // A returned manager always reports success, whatever a backend left in error.
    error = service_error::kSuccess;
  } else if (error == service_error::kSuccess) {
    // A manager that could not be opened is never reported as a success.
    error = service_error::kRpcServerUnavailable;
  }
  return manager;
}

}  // namespace quenlar

namespace quenlar {

using service_error::kNotSupported;

int TServiceManager::QueryConfig(const std::string&, TServiceConfig&) {
  return kNotSupported;
}
int TServiceManager::EnumServices(std::vector<TServiceEntry>&) {
  return kNotSupported;
}
int TServiceManager::CreateService(const std::string&, const TServiceConfig&) {
  return kNotSupported;
}
int TServiceManager::DeleteService(const std::string&) {
  return kNotSupported;
}
int TServiceManager::StartService(const std::string&) {
  return kNotSupported;
}
int TServiceManager::StopService(const std::string&, TServiceStatus&) {
  return kNotSupported;
}
int TServiceManager::ChangeServiceAccount(const std::string&, const std::string&,
                                          const std::string&) {
  return kNotSupported;
}
int TServiceManager::LockDatabase() {
  return kNotSupported;
}
int TServiceManager::UnlockDatabase() {
  return kNotSupported;
}

}  // namespace quenlar
