#pragma once
// A service-control backend that records which computers are opened through it and hands out
// managers that answer every status query with a paused state, so a test can tell them from
// the local manager.
#include <memory>
#include <string>
#include <vector>

#include "platform/services/service_manager_backend.h"
#include "util/string_utils.h"

namespace quenlar {

class TFakeServiceManager : public TServiceManager {
 public:
  explicit TFakeServiceManager(std::string host) : host_(std::move(host)) {}
  int QueryStatus(const std::string& service, TServiceStatus& status) override {
    if (!SameText(service, "Spooler")) return service_error::kServiceDoesNotExist;
    status = TServiceStatus{};
    status.currentState = service_state::kPaused;
    return service_error::kSuccess;
  }
  const std::string& Host() const { return host_; }

 private:
  std::string host_;
};

class TFakeServiceManagerBackend : public TServiceManagerBackend {
 public:
  std::unique_ptr<TServiceManager> Open(const std::string& name, int& error) override {
    Calls.push_back("Open " + name);
    error = OpenError;
    if (!OpenSucceeds) return nullptr;
    return std::make_unique<TFakeServiceManager>(name);
  }

  std::vector<std::string> Calls;  // "Open <name>"
  bool OpenSucceeds = true;
  int OpenError = 0;
};

}  // namespace quenlar
