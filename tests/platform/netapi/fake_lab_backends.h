#pragma once
// A lab that knows a few host names and records what the platform asks it, so tests see which
// calls reach the lab and with which names. Installed for the life of a TInstalledLab.
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/netapi/server_info.h"
#include "platform/registry/registry_backend.h"
#include "platform/routing/lab_backends.h"
#include "platform/services/service_manager.h"
#include "platform/wmi/wmi_services.h"
#include "util/string_utils.h"

namespace quenlar {

// Answers every status query with a paused state, so a test can tell it from a local answer.
class TFakeLabServiceManager : public TServiceManager {
 public:
  explicit TFakeLabServiceManager(std::string host) : host_(std::move(host)) {}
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

class TFakeLabBackends : public TLabBackends {
 public:
  explicit TFakeLabBackends(std::set<std::string> hosts) : hosts_(std::move(hosts)) {}

  bool KnowsHost(const std::string& name) override {
    for (const std::string& host : hosts_) {
      if (SameText(host, name)) return true;
    }
    return false;
  }
  std::unique_ptr<TWmiServices> ConnectWmi(const TWmiConnectParams&) override {
    Calls.push_back("ConnectWmi");
    return nullptr;
  }
  std::shared_ptr<TRegistryBackend> ConnectRegistry(const std::string&, TRootKey,
                                                    int& error) override {
    Calls.push_back("ConnectRegistry");
    error = 53;
    return nullptr;
  }
  std::optional<std::uint32_t> ResolveHost(const std::string&) override { return std::nullopt; }
  bool AnswerEcho(std::uint32_t, std::uint32_t, TEchoReply&) override { return false; }
  std::optional<std::uint64_t> HardwareAddress(std::uint32_t) override { return std::nullopt; }

  int ServerGetInfo(const std::string& name, TServerInfo101& info) override {
    Calls.push_back("ServerGetInfo " + name);
    info = Info;
    return InfoError;
  }
  int ServerDiskEnum(const std::string& name, std::vector<std::string>& drives) override {
    Calls.push_back("ServerDiskEnum " + name);
    drives = Drives;
    return DiskError;
  }
  int ServerEnum(const std::string& domain, std::uint32_t typeMask,
                 std::vector<TServerInfo101>& servers) override {
    Calls.push_back("ServerEnum [" + domain + "] " + std::to_string(typeMask));
    servers = Servers;
    return EnumError;
  }
  std::unique_ptr<TServiceManager> OpenServiceManager(const std::string& name,
                                                      int& error) override {
    Calls.push_back("OpenServiceManager " + name);
    error = OpenError;
    if (!OpenSucceeds) return nullptr;
    return std::make_unique<TFakeLabServiceManager>(name);
  }

  // What the lab answers; each call is recorded as "<method> <argument>".
  std::vector<std::string> Calls;
  TServerInfo101 Info;
  int InfoError = 0;
  std::vector<std::string> Drives;
  int DiskError = 0;
  std::vector<TServerInfo101> Servers;
  int EnumError = 0;
  bool OpenSucceeds = true;
  int OpenError = 0;

 private:
  std::set<std::string> hosts_;
};

// Installs the fake lab and removes it again.
class TInstalledLab {
 public:
  explicit TInstalledLab(std::set<std::string> hosts)
      : lab_(std::make_shared<TFakeLabBackends>(std::move(hosts))) {
    SetLabBackends(lab_);
  }
  ~TInstalledLab() { SetLabBackends(nullptr); }
  TInstalledLab(const TInstalledLab&) = delete;
  TInstalledLab& operator=(const TInstalledLab&) = delete;
  TFakeLabBackends& Lab() { return *lab_; }

 private:
  std::shared_ptr<TFakeLabBackends> lab_;
};

}  // namespace quenlar
