#pragma once
// A lab of a few hosts for the network calls: names resolve from a table, chosen addresses are
// answered by the lab (as offline hosts are) and some addresses have a MAC. Everything else
// is answered trivially. Installed for the life of the object.
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "platform/registry/registry_backend.h"
#include "platform/routing/lab_backends.h"
#include "platform/services/service_manager.h"
#include "platform/wmi/wmi_services.h"
#include "util/string_utils.h"

namespace quenlar {

class TFakeLabBackends : public TLabBackends {
 public:
  std::map<std::string, std::uint32_t> addresses;  // upper-case name → address
  std::set<std::uint32_t> answeredEchoes;
  std::map<std::uint32_t, std::uint64_t> macs;

  bool KnowsHost(const std::string& name) override { return addresses.count(UpperCase(name)) != 0; }
  std::unique_ptr<TWmiServices> ConnectWmi(const TWmiConnectParams&) override { return nullptr; }
  std::shared_ptr<TRegistryBackend> ConnectRegistry(const std::string&, TRootKey,
                                                    int& error) override {
    error = 53;
    return nullptr;
  }
  std::optional<std::uint32_t> ResolveHost(const std::string& name) override {
    Record(name);
    auto found = addresses.find(UpperCase(name));
    if (found == addresses.end()) return std::nullopt;
    return found->second;
  }
  bool AnswerEcho(std::uint32_t address, std::uint32_t, TEchoReply& reply) override {
    if (answeredEchoes.count(address) == 0) return false;
    reply = TEchoReply{};
    reply.status = ip_status::kReqTimedOut;
    return true;
  }
  std::optional<std::uint64_t> HardwareAddress(std::uint32_t address) override {
    auto found = macs.find(address);
    if (found == macs.end()) return std::nullopt;
    return found->second;
  }
  int ServerGetInfo(const std::string&, TServerInfo101&) override { return 53; }
  int ServerDiskEnum(const std::string&, std::vector<std::string>&) override { return 53; }
  int ServerEnum(const std::string&, std::uint32_t, std::vector<TServerInfo101>&) override {
    return 6118;
  }
  std::unique_ptr<TServiceManager> OpenServiceManager(const std::string&, int& error) override {
    error = 1722;
    return nullptr;
  }

  // The names the lab was asked to resolve, in order.
  std::vector<std::string> Queries() {
    std::lock_guard guard(lock_);
    return queries_;
  }

 private:
  void Record(const std::string& name) {
    std::lock_guard guard(lock_);
    queries_.push_back(name);
  }

  std::mutex lock_;
  std::vector<std::string> queries_;
};

// Installs a fake lab for the life of the object and removes it again.
class TInstalledFakeLab {
 public:
  TInstalledFakeLab() : lab_(std::make_shared<TFakeLabBackends>()) { SetLabBackends(lab_); }
  ~TInstalledFakeLab() { SetLabBackends(nullptr); }
  TInstalledFakeLab(const TInstalledFakeLab&) = delete;
  TInstalledFakeLab& operator=(const TInstalledFakeLab&) = delete;
  TFakeLabBackends& operator*() { return *lab_; }
  TFakeLabBackends* operator->() { return lab_.get(); }

 private:
  std::shared_ptr<TFakeLabBackends> lab_;
};

}  // namespace quenlar
