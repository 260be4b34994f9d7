/*
 * Backs the service manager interface with lab hosts: the backend opens a manager for an online
 * host, and each manager answers queries, enumeration, start and stop from the host's service
 * facts. Each call first waits the host's delay, then looks the service up and overlays any state
 * recorded in its state file. Start and stop only write that file, so later lookups by any manager
 * report the new state.
 */
#include "lab/lab_service_manager.h"

#include <algorithm>
#include <filesystem>

#include "lab/lab_delay.h"
#include "lab/lab_run_folder.h"
#include "lab/lab_services.h"
#include "platform/services/service_files.h"
#include "util/string_utils.h"

namespace quenlar {

namespace {

// The one control a running lab service accepts; stopped services accept none.
constexpr std::uint32_t kAcceptStop = 0x1;

// A lab host's services keep the state a start or stop gave them in the lab's run folder,
// "LAB/run/services/<HOST>/<service>.state" ("running" or "stopped"), so that every later
// manager, in this process or another, sees it; the host's facts give the state before that.
class TLabServiceManager : public TServiceManager {
 public:
  TLabServiceManager(std::shared_ptr<const TLabHost> host, std::filesystem::path labDirectory)
      : host_(std::move(host)),
        stateFolder_(LabRunFolder(labDirectory) / "services" / UpperCase(host_->name)) {}

  int QueryStatus(const std::string& service, TServiceStatus& status) override {
    LabHostDelay(*host_);
    std::optional<TLabService> found = Find(service);
    if (!found) return service_error::kServiceDoesNotExist;
    status = StatusOf(*found);
    return service_error::kSuccess;
  }

  int EnumServices(std::vector<TServiceEntry>& services) override {
    LabHostDelay(*host_);
    services.clear();
    std::vector<TLabService> all = host_->services;
    if (std::optional<TLabService> implied = LabImpliedClusterService(*host_)) {
      all.push_back(*implied);
    }
    for (const TLabService& service : all) {
      // Find cannot come back empty here: every name in all is either a listed service or the
      // implied one, and FindLabService searches both.
      TLabService current = *Find(service.name);
      services.push_back({current.name, current.displayName, StatusOf(current)});
    }
    // Sorted by lower-cased name, so the listing does not depend on the order of the facts.
    std::sort(services.begin(), services.end(),
              [](const auto& a, const auto& b) { return LowerCase(a.name) < LowerCase(b.name); });
    return service_error::kSuccess;
  }

  int StartService(const std::string& service) override {
    LabHostDelay(*host_);
    std::optional<TLabService> found = Find(service);
    if (!found) return service_error::kServiceDoesNotExist;
    // Disabled is checked before state, so a disabled running service reports disabled.
    if (found->startMode == TLabStartMode::Disabled) return service_error::kServiceDisabled;
    // Any state other than Stopped counts as already running.
    if (found->state != TLabServiceState::Stopped) return service_error::kServiceAlreadyRunning;
    return Record(*found, "running");
  }

  int StopService(const std::string& service, TServiceStatus& status) override {
    LabHostDelay(*host_);
    // Reset first, so every error return leaves status zeroed.
    status = TServiceStatus{};
    std::optional<TLabService> found = Find(service);
    if (!found) return service_error::kServiceDoesNotExist;
    if (found->state == TLabServiceState::Stopped) return service_error::kServiceNotActive;
    return Record(*found, "stopped");
  }

 private:
  std::filesystem::path StateFile(const TLabService& service) const {
    return stateFolder_ / (LowerCase(service.name) + ".state");
  }

  // The service with the state a start or stop recorded for it.
  std::optional<TLabService> Find(const std::string& name) const {
    std::optional<TLabService> found = FindLabService(*host_, name);
    if (!found) return std::nullopt;
    std::string recorded = Trim(ReadWholeFile(StateFile(*found)).value_or(""));
    if (recorded == "running") found->state = TLabServiceState::Running;
    if (recorded == "stopped") found->state = TLabServiceState::Stopped;
    return found;
  }

  int Record(const TLabService& service, std::string_view state) const {
    std::error_code ec;
    // A failure here is not checked; the write below then fails and the call returns access
    // denied.
    std::filesystem::create_directories(stateFolder_, ec);
    std::string error;
    // Only the state file changes; the host's facts stay untouched.
    if (!WriteFileAtomically(StateFile(service), std::string(state) + "\n", error)) {
      return service_error::kAccessDenied;
    }
    return service_error::kSuccess;
  }

  static TServiceStatus StatusOf(const TLabService& service) {
    TServiceStatus status;
    status.serviceType = LabServiceType(service);
    status.currentState = static_cast<std::uint32_t>(service.state);
    status.controlsAccepted = service.state == TLabServiceState::Running ? kAcceptStop : 0;
    return status;
  }

  std::shared_ptr<const TLabHost> host_;
  std::filesystem::path stateFolder_;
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
    // The delay comes before the fault check, so a denied open takes as long as one that succeeds.
    LabHostDelay(*host);
    if (host->faults.serviceManagerDenied) {
      error = service_error::kAccessDenied;
      return nullptr;
    }
    error = service_error::kSuccess;
    return std::make_unique<TLabServiceManager>(std::move(host), lab_->Directory());
  }

 private:
  std::shared_ptr<TLabNetwork> lab_;
};

}  // namespace

std::shared_ptr<TServiceManagerBackend> LabServiceManagerBackend(std::shared_ptr<TLabNetwork> lab) {
  return std::make_shared<TLabServiceManagerBackend>(std::move(lab));
}

}  // namespace quenlar
