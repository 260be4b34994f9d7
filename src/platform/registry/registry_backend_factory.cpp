// Chooses the store a computer name is answered from.
#include "platform/registry/local_registry_backend.h"
#include "platform/registry/registry_backend.h"
#include "platform/registry/registry_connector.h"
#include "platform/routing/backend_table.h"
#include "platform/system/process_context.h"

namespace quenlar {
namespace {

// Answers every call with the one error code it was built with and leaves the output parameters
// untouched, whatever root key or path is asked for.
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

// Ignores the computer name and root key: every connection goes to the one shared local store and
// reports success.
class TLocalRegistryConnector final : public TRegistryConnector {
 public:
  std::shared_ptr<TRegistryBackend> Connect(const std::string&, TRootKey, int& error) override {
    error = kRegSuccess;
    return LocalRegistryBackend();
  }
};

class TUnreachableRegistryConnector final : public TRegistryConnector {
 public:
  // Sets `error` before building the store from it, so the returned store fails each later call
  // with the same code the connection reported.
  std::shared_ptr<TRegistryBackend> Connect(const std::string&, TRootKey, int& error) override {
    error = kErrorBadNetPath;
    return FailingRegistryBackend(error);
  }
};

}  // namespace

std::shared_ptr<TRegistryBackend> LocalRegistryBackend() {
  // A function-local static: it is built once on first use, and every caller shares that one
  // store.
  static const auto backend = std::make_shared<TLocalRegistryBackend>();
  return backend;
}

// Unlike the local store, each call makes a new instance.
std::shared_ptr<TRegistryBackend> FailingRegistryBackend(int error) {
  return std::make_shared<TFailingRegistryBackend>(error);
}

std::shared_ptr<TRegistryConnector> LocalRegistryConnector() {
  return std::make_shared<TLocalRegistryConnector>();
}

std::shared_ptr<TRegistryConnector> UnreachableRegistryConnector() {
  return std::make_shared<TUnreachableRegistryConnector>();
}

std::shared_ptr<TRegistryBackend> ConnectRegistryBackend(const std::string& computerName,
                                                         TRootKey root, int& error) {
  // Holding the table by shared_ptr keeps it alive until this call returns.
  std::shared_ptr<const TBackendTable> table = CurrentBackends();
  TComputerRoute route = table->Route(computerName);
  // Windows connects only these two root keys of another computer.
  if (route != TComputerRoute::Local && root != TRootKey::LocalMachine && root != TRootKey::Users) {
    // For example, a lab computer asked for CurrentUser gets this error without its connector
    // being called.
    error = kRegErrorInvalidHandle;
    return FailingRegistryBackend(error);
  }
  // The connector receives the name as BareComputerName leaves it, as its contract asks.
  return table->For(route).registry->Connect(BareComputerName(computerName), root, error);
}

}  // namespace quenlar
