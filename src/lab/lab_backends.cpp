#include "lab/lab_backends.h"

#include <chrono>
#include <map>
#include <mutex>
#include <thread>

#include "lab/current_lab.h"
#include "lab/lab.h"
#include "lab/lab_delay.h"
#include "lab/lab_netapi_backend.h"
#include "lab/lab_registry_view.h"
#include "lab/lab_service_manager.h"
#include "lab/lab_wmi_view.h"
#include "platform/registry/hive_key.h"
#include "platform/registry/key_path.h"
#include "platform/registry/registry_backend.h"
#include "platform/routing/computer_route.h"
#include "platform/routing/lab_backends.h"
#include "platform/wmi/local_wmi.h"
#include "platform/wmi/wql.h"
#include "util/string_utils.h"

namespace quenlar {

namespace {

// A lab host's hives, read-only: the remote registry of a lab host is inspected, never changed.
class TLabRegistryBackend : public TRegistryBackend {
 public:
  TLabRegistryBackend(std::shared_ptr<const TLabHost> host, std::shared_ptr<const TLabHives> hives)
      : host_(std::move(host)), hives_(std::move(hives)) {}

  int KeyExists(TRootKey root, const std::string& path) override {
    return Find(root, path) != nullptr ? kRegSuccess : kRegErrorFileNotFound;
  }
  int ListKey(TRootKey root, const std::string& path, TRegKeyListing& listing) override {
    const THiveKey* key = Find(root, path);
    if (key == nullptr) return kRegErrorFileNotFound;
    listing.subkeys = key->ChildNames();
    listing.values = key->ValueNames();
    return kRegSuccess;
  }
  int ReadValue(TRootKey root, const std::string& path, const std::string& name,
                TRegValue& value) override {
    const THiveKey* key = Find(root, path);
    if (key == nullptr) return kRegErrorFileNotFound;
    const TRegValue* found = key->Value(name);
    if (found == nullptr) return kRegErrorFileNotFound;
    value = *found;
    return kRegSuccess;
  }
  int ReadTree(TRootKey root, const std::string& path, std::unique_ptr<THiveKey>& tree) override {
    const THiveKey* key = Find(root, path);
    if (key == nullptr) return kRegErrorFileNotFound;
    tree = std::make_unique<THiveKey>(*key);
    return kRegSuccess;
  }
  int Apply(TRootKey, const std::vector<TRegChange>&) override { return kRegErrorAccessDenied; }

 private:
  const THiveKey* Find(TRootKey root, const std::string& path) {
    LabHostDelay(*host_);
    const THiveKey* top = root == TRootKey::LocalMachine ? &hives_->localMachine
                          : root == TRootKey::Users      ? &hives_->users
                                                         : nullptr;
    return top == nullptr ? nullptr : top->Find(SplitKeyPath(path));
  }

  std::shared_ptr<const TLabHost> host_;
  std::shared_ptr<const TLabHives> hives_;
};

bool SameNamespace(std::string space, const char* wanted) {
  for (char& c : space) {
    if (c == '/') c = '\\';
  }
  while (!space.empty() && space.back() == '\\') space.pop_back();
  if (StartsText("\\\\", space)) {
    auto at = space.find('\\', 2);
    space = at == std::string::npos ? std::string() : space.substr(at + 1);
  }
  if (space.empty()) space = "root\\cimv2";
  return SameText(space, wanted);
}

class TLabWmiServices : public TWmiServices {
 public:
  TLabWmiServices(std::shared_ptr<const TLabHost> host, std::shared_ptr<const TLab> lab, bool cimv2)
      : host_(std::move(host)), lab_(std::move(lab)), cimv2_(cimv2) {}

  std::vector<TWmiObject> ExecQuery(const std::string& wql) override {
    LabHostDelay(*host_);
    TWqlQuery query = ParseWql(wql);
    if (!cimv2_) {
      if (SameText(query.ClassName, "StdRegProv")) return {};
      throw EWbemError(wbem::kInvalidClass, "Invalid class");
    }
    bool known = false;
    auto instances = LabWmiClass(*host_, query.ClassName, known, lab_->FindDomain(host_->domain));
    if (!known) throw EWbemError(wbem::kInvalidClass, "Invalid class");
    return RunWql(query, instances);
  }

  std::shared_ptr<TStdRegProv> RegistryProvider(TRegProvArch arch) override {
    // A 32-bit Windows has one registry view and ignores a request for either.
    if (host_->hardware.architecture == TLabArchitecture::X86) arch = TRegProvArch::Default;
    return RoutedRegistryProvider("\\\\" + host_->name, arch);
  }

 private:
  std::shared_ptr<const TLabHost> host_;
  std::shared_ptr<const TLab> lab_;
  bool cimv2_;
};

class TLabBackendsImpl : public TLabBackends {
 public:
  bool KnowsHost(const std::string& name) override { return FindLabHost(name) != nullptr; }

  std::unique_ptr<TWmiServices> ConnectWmi(const TWmiConnectParams& params) override {
    std::string name = BareComputerName(params.MachineName);
    auto host = FindOnlineLabHost(name);
    if (host == nullptr) {
      throw EWbemError(wbem::kRpcServerUnavailable, SystemErrorText(1722));
    }
    LabHostDelay(*host);
    if (host->faults.wmiError != 0) {
      throw EWbemError(static_cast<std::int32_t>(host->faults.wmiError),
                       "WMI refused the connection");
    }
    bool cimv2 = SameNamespace(params.NameSpace, "root\\cimv2");
    if (!cimv2 && !SameNamespace(params.NameSpace, "root\\default")) {
      throw EWbemError(wbem::kInvalidNamespace, "Invalid namespace");
    }
    return std::make_unique<TLabWmiServices>(host, CurrentLab(), cimv2);
  }

  std::shared_ptr<TRegistryBackend> ConnectRegistry(const std::string& name, TRootKey root,
                                                    int& error) override {
    auto host = FindOnlineLabHost(name);
    if (host == nullptr) {
      error = kErrorBadNetPath;
      return FailingRegistryBackend(error);
    }
    if (host->faults.registryDenied) {
      error = kRegErrorAccessDenied;
      return FailingRegistryBackend(error);
    }
    (void)root;
    error = kRegSuccess;
    return std::make_shared<TLabRegistryBackend>(host, HivesOf(host));
  }

  std::optional<std::uint32_t> ResolveHost(const std::string& name) override {
    // An offline host's name is still registered with the name service.
    auto host = FindLabHost(name);
    if (host == nullptr) return std::nullopt;
    return host->address;
  }

  bool AnswerEcho(std::uint32_t address, std::uint32_t timeoutMs, TEchoReply& reply) override {
    auto host = FindLabHostByAddress(address);
    // An online host lives on the loopback network, where the kernel answers for it.
    if (host == nullptr || host->online) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(timeoutMs));
    reply = TEchoReply{0, ip_status::kReqTimedOut, 0, 0};
    return true;
  }

  std::optional<std::uint64_t> HardwareAddress(std::uint32_t address) override {
    auto host = FindLabHostByAddress(address);
    if (host == nullptr || !host->online || host->mac == 0) return std::nullopt;
    return host->mac;
  }

  int ServerGetInfo(const std::string& name, TServerInfo101& info) override {
    return LabServerGetInfo(name, info);
  }

  int ServerDiskEnum(const std::string& name, std::vector<std::string>& drives) override {
    return LabServerDiskEnum(name, drives);
  }

  int ServerEnum(const std::string& domain, std::uint32_t typeMask,
                 std::vector<TServerInfo101>& servers) override {
    return LabServerEnum(domain, typeMask, servers);
  }

  std::unique_ptr<TServiceManager> OpenServiceManager(const std::string& name,
                                                      int& error) override {
    return OpenLabServiceManager(name, error);
  }

 private:
  // Hives are built once per host object; a reloaded lab gives new host objects.
  std::shared_ptr<const TLabHives> HivesOf(const std::shared_ptr<const TLabHost>& host) {
    std::lock_guard guard(lock_);
    auto& entry = hives_[host.get()];
    if (entry.first.lock() != host || entry.second == nullptr) {
      auto dir = host->file.parent_path() / (host->file.stem().string() + ".d");
      entry = {host, std::make_shared<const TLabHives>(BuildLabHives(*host, dir))};
    }
    return entry.second;
  }

  std::mutex lock_;
  std::map<const TLabHost*,
           std::pair<std::weak_ptr<const TLabHost>, std::shared_ptr<const TLabHives>>>
      hives_;
};

}  // namespace

void InstallLabBackends() {
  SetLabBackends(std::make_shared<TLabBackendsImpl>());
}

void RemoveLabBackends() {
  SetLabBackends(nullptr);
}

}  // namespace quenlar
