#pragma once
// The read-only keys the registry provider adds to the local machine hive: the installed
// packages as uninstall entries under "SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall",
// and an empty uninstall key for 32-bit software (this computer has none) under
// "SOFTWARE\Wow6432Node\…". Paths are key segments; names compare without case.
#include <optional>
#include <string>
#include <vector>

#include "platform/registry/registry.h"
#include "platform/wmi/local_package_list.h"
#include "platform/wmi/wmi_services.h"

namespace quenlar {

struct TViewValue {
  std::string Name;
  TRegValue Value;
};

struct TViewEntry {
  std::string KeyName;
  std::vector<TViewValue> Values;
};

// The uninstall entry of each package: DisplayName, DisplayVersion, Publisher, InstallDate
// (installDates[i], "yyyymmdd", left out when empty) and EstimatedSize (kB, when known).
std::vector<TViewEntry> PackageUninstallEntries(const std::vector<TDebPackage>& packages,
                                                const std::vector<std::string>& installDates);

class TUninstallView {
 public:
  explicit TUninstallView(std::vector<TViewEntry> entries);

  // The subkeys of a key of the view, sorted without case; nothing when the view has no such key.
  std::optional<std::vector<std::string>> SubKeys(const std::vector<std::string>& path) const;
  // The values of a key of the view (none for the keys leading to the entries); nullptr when
  // the view has no such key.
  const std::vector<TViewValue>* Values(const std::vector<std::string>& path) const;

 private:
  std::vector<TViewEntry> entries_;  // sorted by folded key name
  const TViewEntry* FindEntry(const std::string& name) const;
};

// The path a registry provider of the given view reads for a local-machine path: the 32-bit
// view sees "SOFTWARE\Wow6432Node\…" where it asks for "SOFTWARE\…".
std::vector<std::string> RegistryViewPath(TRegProvArch arch, const std::vector<std::string>& path);

// A string value as the registry stores it (UTF-8 and a terminating zero).
TRegValue RegStringValue(const std::string& text);
TRegValue RegDWordValue(std::uint32_t number);

}  // namespace quenlar
