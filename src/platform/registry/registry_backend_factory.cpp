// Chooses the store a computer name is answered from.
#include "platform/registry/local_registry_backend.h"
#include "platform/registry/registry_backend.h"
#include "platform/routing/computer_route.h"
#include "platform/routing/lab_backends.h"

namespace quenlar {
namespace {

class TFailingRegistryBackend : public TRegistryBackend {
 public:
  explicit TFailingRegistryBackend(int error) : error_(error) {}
  int KeyExists(TRootKey, const std::string&) override { return error_; }
  int ListKey(TRootKey, const std::string&, TRegKeyListing&) override { return error_; }
  int ReadValue(TRootKey, const std::string&, const std::string&, TRegValue&) override {
    return error_;
  }
  int ReadTree(TRootKey, const std::string&, std::unique_ptr<THiveKey>&) override { return error_; }
  int Apply(TRootKey, const std::vector<TRegChange>&) override { return error_; }

 private:
  int error_;
};

}  // namespace

std::shared_ptr<TRegistryBackend> LocalRegistryBackend() {
  static const auto backend = std::make_shared<TLocalRegistryBackend>();
  return backend;
}

std::shared_ptr<TRegistryBackend> FailingRegistryBackend(int error) {
  return std::make_shared<TFailingRegistryBackend>(error);
}

std::shared_ptr<TRegistryBackend> ConnectRegistryBackend(const std::string& computerName,
                                                         TRootKey root, int& error) {
  TComputerRoute route = RouteComputer(computerName);
  if (route == TComputerRoute::Local) {
    error = kRegSuccess;
    return LocalRegistryBackend();
  }
  // Windows connects only these two root keys of another computer.
  if (root != TRootKey::LocalMachine && root != TRootKey::Users) {
    error = kRegErrorInvalidHandle;
    return FailingRegistryBackend(error);
  }
  if (route == TComputerRoute::Lab) {
    if (auto lab = GetLabBackends())
      return lab->ConnectRegistry(BareComputerName(computerName), root, error);
  }
  error = kErrorBadNetPath;
  return FailingRegistryBackend(error);
}

}  // namespace quenlar
