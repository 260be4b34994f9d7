#include "lab/lab_service_manager.h"

#include "lab/lab_delay.h"
#include "lab/lab_services.h"

namespace quenlar {

namespace {

constexpr std::uint32_t kAcceptStop = 0x1;

class TLabServiceManager : public TServiceManager {
 public:
  explicit TLabServiceManager(std::shared_ptr<const TLabHost> host) : host_(std::move(host)) {}

  int QueryStatus(const std::string& service, TServiceStatus& status) override {
    LabHostDelay(*host_);
    std::optional<TLabService> found = FindLabService(*host_, service);
    if (!found) return service_error::kServiceDoesNotExist;
    status = TServiceStatus{};
    status.serviceType = LabServiceType(*found);
    status.currentState = static_cast<std::uint32_t>(found->state);
    status.controlsAccepted = found->state == TLabServiceState::Running ? kAcceptStop : 0;
    return service_error::kSuccess;
  }

 private:
  std::shared_ptr<const TLabHost> host_;
};

class TLabServiceManagerBackend final : public TServiceManagerBackend {
 public:
  explicit TLabServiceManagerBackend(std::shared_ptr<TLabNetwork> lab) : lab_(std::move(lab)) {}

  std::unique_ptr<TServiceManager> Open(const std::string& computer, int& error) override {
    auto host = lab_->FindOnlineHost(computer);
    if (host == nullptr) {
      error = service_error::kRpcServerUnavailable;
      return nullptr;
    }
    LabHostDelay(*host);
    if (host->faults.serviceManagerDenied) {
      error = service_error::kAccessDenied;
      return nullptr;
    }
    error = service_error::kSuccess;
    return std::make_unique<TLabServiceManager>(std::move(host));
  }

 private:
  std::shared_ptr<TLabNetwork> lab_;
};

}  // namespace

std::shared_ptr<TServiceManagerBackend> LabServiceManagerBackend(std::shared_ptr<TLabNetwork> lab) {
  return std::make_shared<TLabServiceManagerBackend>(std::move(lab));
}

}  // namespace quenlar
