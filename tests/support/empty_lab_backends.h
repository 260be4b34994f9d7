/*
 * A TLabBackends in which every lookup finds nothing and every call fails, plus a scope that
 * installs a lab as the process's lab backends. Most calls that report an error give a bad network
 * path, but ServerEnum reports that no browser servers were found and OpenServiceManager reports
 * the RPC server as unavailable. TInstalledLab holds the lab through a shared pointer, installs it
 * on construction and installs null on destruction, so when an inner instance of two nested ones
 * ends, no lab is installed at all.
 */
#pragma once
// A lab that knows no host and answers every call as an empty lab does; test doubles derive
// from it and override the calls they are about. TInstalledLab plugs one in for its lifetime.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/registry/registry_backend.h"
#include "platform/routing/lab_backends.h"
#include "platform/services/service_manager.h"
#include "platform/wmi/wmi_services.h"

namespace quenlar {

class TEmptyLabBackends : public TLabBackends {
 public:
  bool KnowsHost(const std::string&) override { return false; }
  std::unique_ptr<TWmiServices> ConnectWmi(const TWmiConnectParams&) override { return nullptr; }
  // The error out-parameter is set as well as returning null, so a caller that reads the code sees
  // a network error.
  std::shared_ptr<TRegistryBackend> ConnectRegistry(const std::string&, TRootKey,
                                                    int& error) override {
    error = net_error::kBadNetPath;
    return nullptr;
  }
  std::optional<std::uint32_t> ResolveHost(const std::string&) override { return std::nullopt; }
  bool AnswerEcho(std::uint32_t, std::uint32_t, TEchoReply&) override { return false; }
  std::optional<std::uint64_t> HardwareAddress(std::uint32_t) override { return std::nullopt; }
  int ServerGetInfo(const std::string&, TServerInfo101&) override { return net_error::kBadNetPath; }
  int ServerDiskEnum(const std::string&, std::vector<std::string>&) override {
    return net_error::kBadNetPath;
  }
  int ServerEnum(const std::string&, std::uint32_t, std::vector<TServerInfo101>&) override {
    return net_error::kNoBrowserServersFound;
  }
  std::unique_ptr<TServiceManager> OpenServiceManager(const std::string&, int& error) override {
    error = service_error::kRpcServerUnavailable;
    return nullptr;
  }
};

template <class TLab>
class TInstalledLab {
 public:
  // With no argument it builds a fresh lab, while passing one in lets the test keep its own
  // pointer to the same double.
  explicit TInstalledLab(std::shared_ptr<TLab> lab = std::make_shared<TLab>())
      : lab_(std::move(lab)) {
    SetLabBackends(lab_);
  }
  // This installs null rather than whatever lab was installed before this object.
  ~TInstalledLab() { SetLabBackends(nullptr); }
  // Copying is deleted so that only one object uninstalls the lab.
  TInstalledLab(const TInstalledLab&) = delete;
  TInstalledLab& operator=(const TInstalledLab&) = delete;
  TLab& Lab() { return *lab_; }
  TLab& operator*() { return *lab_; }
  TLab* operator->() { return lab_.get(); }

 private:
  std::shared_ptr<TLab> lab_;
};

}  // namespace quenlar
