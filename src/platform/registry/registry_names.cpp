/*
 * Translates root keys to and from their .reg spellings, using one table row per root key, and
 * turns registry error codes into the wording shown to users.
 */
#include "platform/registry/registry.h"
#include "platform/registry/registry_backend.h"
#include "platform/system/system_error_text.h"
#include "util/string_utils.h"

namespace quenlar {
namespace {

struct TRootName {
  TRootKey root;
  const char* name;
  const char* shortName;
};

// Each root key appears once, so lookups in both directions stop at the first match.
constexpr TRootName kRootNames[] = {
    {TRootKey::LocalMachine, "HKEY_LOCAL_MACHINE", "HKLM"},
    {TRootKey::CurrentUser, "HKEY_CURRENT_USER", "HKCU"},
    {TRootKey::Users, "HKEY_USERS", "HKU"},
    {TRootKey::ClassesRoot, "HKEY_CLASSES_ROOT", "HKCR"},
    {TRootKey::CurrentConfig, "HKEY_CURRENT_CONFIG", "HKCC"},
};

}  // namespace

std::string RootKeyName(TRootKey root) {
  for (const TRootName& entry : kRootNames) {
    if (entry.root == root) return entry.name;
  }
  return {};
}

std::optional<TRootKey> RootKeyFromName(const std::string& name) {
  // Surrounding whitespace is trimmed and both spellings are tried, so " hklm " matches the HKLM
  // row.
  std::string bare = Trim(name);
  for (const TRootName& entry : kRootNames) {
    if (SameText(bare, entry.name) || SameText(bare, entry.shortName)) return entry.root;
  }
  return std::nullopt;
}

std::string RegistryErrorText(int code) {
  switch (code) {
    case kRegErrorFileNotFound:
      return "The system was unable to find the specified registry key or value.";
    case kRegErrorInvalidData:
      return "The data is invalid.";
    case kRegErrorIoFailed:
      return "An I/O operation initiated by the registry failed unrecoverably. The registry "
             "could not read in, or write out, or flush, one of the files that contain the "
             "system's image of the registry.";
    case kRegErrorKeyDeleted:
      return "Illegal operation attempted on a registry key that has been marked for deletion.";
    // Only the four codes above have fixed wording here; every other code, such as access denied,
    // takes the system text.
    default:
      return SystemErrorText(code);
  }
}

}  // namespace quenlar
