#pragma once
// A lab that knows a few host names and records what the platform asks it, so tests see which
// calls reach the lab and with which names. Installed for the life of a TInstalledLab.
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "empty_lab_backends.h"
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

class TFakeLabBackends : public TEmptyLabBackends {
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

// A fake lab that knows these hosts, for a TInstalledLab.
inline std::shared_ptr<TFakeLabBackends> FakeLab(std::set<std::string> hosts) {
  return std::make_shared<TFakeLabBackends>(std::move(hosts));
}

}  // namespace quenlar
