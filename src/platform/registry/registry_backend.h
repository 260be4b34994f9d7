#pragma once
// What a registry store offers TRegistry: reads of keys and values and atomic batches of
// changes. Paths are relative to the root key, backslash-separated, without empty segments.
// Results are Windows error codes (0 = success); a store that cannot be read at all (a hive
// file that does not parse) raises ERegistryException.
#include <memory>
#include <string>
#include <vector>

#include "platform/registry/registry.h"

namespace quenlar {

class THiveKey;

// Windows error codes the registry answers with.
constexpr int kRegSuccess = 0;
constexpr int kRegErrorFileNotFound = 2;
constexpr int kRegErrorAccessDenied = 5;
constexpr int kRegErrorInvalidHandle = 6;
constexpr int kRegErrorInvalidData = 13;
constexpr int kRegErrorIoFailed = 1016;
constexpr int kRegErrorKeyDeleted = 1018;

struct TRegChange {
  enum class TKind { CreateKey, DeleteKey, SetValue, DeleteValue };
  TKind kind = TKind::CreateKey;
  std::string path;
  std::string name;  // of the value
  TRegValue value;
};

struct TRegKeyListing {
  std::vector<std::string> subkeys;  // by name, without case
  std::vector<std::string> values;   // in the order they were first set
};

class TRegistryBackend {
 public:
  virtual ~TRegistryBackend() = default;

  virtual int KeyExists(TRootKey root, const std::string& path) = 0;
  virtual int ListKey(TRootKey root, const std::string& path, TRegKeyListing& listing) = 0;
  virtual int ReadValue(TRootKey root, const std::string& path, const std::string& name,
                        TRegValue& value) = 0;
  // A copy of the key and everything under it.
  virtual int ReadTree(TRootKey root, const std::string& path, std::unique_ptr<THiveKey>& tree) = 0;
  // Applies the changes in order, all or none (per hive file). Creating an existing key and
  // deleting a missing key or value succeed without change; setting a value of a missing key
  // fails with kRegErrorKeyDeleted; the root keys themselves cannot be deleted.
  virtual int Apply(TRootKey root, const std::vector<TRegChange>& changes) = 0;
};

// The store of this computer: the hive files under the machine root.
std::shared_ptr<TRegistryBackend> LocalRegistryBackend();
// A store that answers every call with `error` (an unreachable computer: 53).
std::shared_ptr<TRegistryBackend> FailingRegistryBackend(int error);
// The store for a computer name and root key; `error` is set when it cannot be reached, and the
// result then fails every call the same way.
std::shared_ptr<TRegistryBackend> ConnectRegistryBackend(const std::string& computerName,
                                                         TRootKey root, int& error);

}  // namespace quenlar
