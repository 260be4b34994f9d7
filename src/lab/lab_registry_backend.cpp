/*
 * Exposes lab hosts' registry hives as read-only registry backends. The connector checks that the
 * host is online and does not deny its registry, then hands out a store over hives that THiveCache
 * builds once per host object. Each store reads through Find, which optionally waits the host's
 * delay once per call, so every read costs one simulated network round trip. Any attempt to change
 * the hives is refused.
 */
#include "lab/lab_registry_backend.h"

#include <algorithm>
#include <map>
#include <mutex>

#include "lab/lab_delay.h"
#include "lab/lab_registry_view.h"
#include "platform/registry/hive_key.h"
#include "platform/registry/key_path.h"
#include "platform/routing/computer_route.h"

namespace quenlar {

namespace {

// A lab host's hives, read-only: the remote registry of a lab host is inspected, never changed.
class TLabRegistryBackend : public TRegistryBackend {
 public:
  TLabRegistryBackend(std::shared_ptr<const TLabHost> host, std::shared_ptr<const TLabHives> hives,
                      bool answerDelay)
      : host_(std::move(host)), hives_(std::move(hives)), answerDelay_(answerDelay) {}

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
  // The found subtree is copied into a new key, so the caller can keep or change it without
  // touching the shared hives.
  int ReadTree(TRootKey root, const std::string& path, std::unique_ptr<THiveKey>& tree) override {
    const THiveKey* key = Find(root, path);
    if (key == nullptr) return kRegErrorFileNotFound;
    tree = std::make_unique<THiveKey>(*key);
    return kRegSuccess;
  }
  int Apply(TRootKey, const std::vector<TRegChange>&) override { return kRegErrorAccessDenied; }

 private:
  // Each public read calls this exactly once, so the delay is paid once per call. Roots other than
  // local machine and users find nothing and answer file not found.
  const THiveKey* Find(TRootKey root, const std::string& path) {
    if (answerDelay_) LabHostDelay(*host_);
    const THiveKey* top = root == TRootKey::LocalMachine ? &hives_->localMachine
                          : root == TRootKey::Users      ? &hives_->users
                                                         : nullptr;
    return top == nullptr ? nullptr : top->Find(SplitKeyPath(path));
  }

  std::shared_ptr<const TLabHost> host_;
  std::shared_ptr<const TLabHives> hives_;
  bool answerDelay_;
};

// Hives are built once per host object and shared by every store of the host; a reloaded lab
// gives new host objects, whose hives are built anew.
class THiveCache {
 public:
  // Entries are keyed by the host's address in memory and also hold a weak pointer. A new host
  // object that reuses a freed address therefore fails the lock comparison and is rebuilt. Sweep
  // example: at 64 entries with 10 expired, 54 remain and the next sweep waits for 108.
  std::shared_ptr<const TLabHives> HivesOf(const std::shared_ptr<const TLabHost>& host) {
    std::lock_guard guard(lock_);
    if (hives_.size() >= sweepAt_) {
      // The hives of hosts no lab holds any more go; swept as rarely as the cache doubles.
      for (auto it = hives_.begin(); it != hives_.end();) {
        it = it->second.first.expired() ? hives_.erase(it) : std::next(it);
      }
      sweepAt_ = std::max<std::size_t>(2 * hives_.size(), 64);
    }
    auto& entry = hives_[host.get()];
    if (entry.first.lock() != host || entry.second == nullptr) {
      // The hive-building directory sits beside the host file and is named by its stem plus .d;
      // for example, labs/web1.host gives labs/web1.d.
      auto dir = host->file.parent_path() / (host->file.stem().string() + ".d");
      entry = {host, std::make_shared<const TLabHives>(BuildLabHives(*host, dir))};
    }
    return entry.second;
  }

 private:
  std::mutex lock_;
  std::size_t sweepAt_ = 64;
  std::map<const TLabHost*,
           std::pair<std::weak_ptr<const TLabHost>, std::shared_ptr<const TLabHives>>>
      hives_;
};

THiveCache& Hives() {
  static THiveCache cache;
  return cache;
}

class TLabRegistryConnector final : public TRegistryConnector {
 public:
  explicit TLabRegistryConnector(std::shared_ptr<TLabNetwork> lab) : lab_(std::move(lab)) {}

  // Failures still return a failing backend rather than null, with the same code in error. An
  // unknown or offline host is checked before the registry fault.
  std::shared_ptr<TRegistryBackend> Connect(const std::string& name, TRootKey,
                                            int& error) override {
    auto host = lab_->FindOnlineHost(name);
    if (host == nullptr) {
      error = kErrorBadNetPath;
      return FailingRegistryBackend(error);
    }
    if (host->faults.registryDenied) {
      error = kRegErrorAccessDenied;
      return FailingRegistryBackend(error);
    }
    error = kRegSuccess;
    return LabHiveStore(host, /*answerDelay=*/true);
  }

 private:
  std::shared_ptr<TLabNetwork> lab_;
};

}  // namespace

std::shared_ptr<TRegistryBackend> LabHiveStore(const std::shared_ptr<const TLabHost>& host,
                                               bool answerDelay) {
  return std::make_shared<TLabRegistryBackend>(host, Hives().HivesOf(host), answerDelay);
}

std::shared_ptr<TRegistryConnector> LabRegistryConnector(std::shared_ptr<TLabNetwork> lab) {
  return std::make_shared<TLabRegistryConnector>(std::move(lab));
}

}  // namespace quenlar
