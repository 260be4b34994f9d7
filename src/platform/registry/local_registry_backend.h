#pragma once
// The local computer's registry: hive files under ROOT/registry.
//   HKEY_LOCAL_MACHINE   ROOT/registry/HKEY_LOCAL_MACHINE.reg
//   HKEY_CURRENT_USER    ROOT/registry/HKEY_USERS/<user name of the effective uid>.reg
//   HKEY_USERS\<name>    ROOT/registry/HKEY_USERS/<name>.reg (key lines [HKEY_CURRENT_USER\…])
//   HKEY_CLASSES_ROOT    HKEY_LOCAL_MACHINE\Software\Classes
//   HKEY_CURRENT_CONFIG  HKEY_LOCAL_MACHINE\System\CurrentControlSet\Hardware Profiles\Current
#include <filesystem>
#include <string>

#include "platform/registry/registry_backend.h"

namespace quenlar {

class TLocalRegistryBackend : public TRegistryBackend {
 public:
  int KeyExists(TRootKey root, const std::string& path) override;
  int ListKey(TRootKey root, const std::string& path, TRegKeyListing& listing) override;
  int ReadValue(TRootKey root, const std::string& path, const std::string& name,
                TRegValue& value) override;
  int ReadTree(TRootKey root, const std::string& path, std::unique_ptr<THiveKey>& tree) override;
  int Apply(TRootKey root, const std::vector<TRegChange>& changes) override;
};

std::filesystem::path RegistryFolder();  // ROOT/registry
std::string CurrentUserName();           // of the effective uid

}  // namespace quenlar
