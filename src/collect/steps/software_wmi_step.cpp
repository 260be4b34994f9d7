#include "collect/steps/software_wmi_step.h"

#include <exception>
#include <vector>

#include "collect/steps/software_titles.h"
#include "collect/wmi/wmi_connection.h"
#include "util/exception.h"
#include "util/string_utils.h"

namespace quenlar {

namespace {

constexpr const char* kProcName = "TCollectionManager.WMI_Software";
constexpr const char* kFromKeyProcName = "WMI_Software.GetSoftwareFromKey";

// A title the provider could not convert arrives with "?" for each character it lost; such a
// title names nothing and is left out.
bool IsGarbageTitle(const std::string& title) {
  return !title.empty() && title.front() == '?';
}

std::string ComputerOf(const TWmiQuery& query, const TCollectionTarget& target) {
  const TWmiConnection* connection = query.Connection();
  return connection != nullptr ? connection->MachineName() : target.MachineName;
}

}  // namespace

void GetSoftwareFromKey(TWmiRegistry& registry, const std::string& keyPath, TStringList& titles,
                        const TCollectionTarget& target) {
  if (!registry.KeyExists(keyPath)) return;
  registry.SetCurrentPath(keyPath);
  // A copy: moving to each subkey drops the names read for the key.
  const std::vector<std::string> subKeys = registry.GetSubKeys();
  for (const std::string& subKey : subKeys) {
    registry.SetCurrentPath(keyPath + "\\" + subKey);
    if (!registry.ValueExists(kDisplayNameValue)) continue;
    const std::string title = registry.ReadString(kDisplayNameValue);
    if (Trim(title).empty()) continue;
    if (IsGarbageTitle(title)) {
      target.DoLog("Subkey returned garbage \"" + title + "\" : " + subKey, log_level::kDebug,
                   kFromKeyProcName);
      continue;
    }
    titles.Add(title);
  }
}

void WMI_Software(TWmiQuery& query, const std::string& ExtraTitle, TStringList& titles,
                  TCollectionTarget& target) {
  target.DoLog("WMI_Software : Start", log_level::kDebug, kProcName);
  titles.Clear();
  try {
    TWmiRegistry registry;
    registry.SetMachineName(ComputerOf(query, target));
    registry.SetRootKey(kHKeyLocalMachine);
    registry.SetActive(true);
    // The view is chosen per pass, so the same key shows 64-bit and then 32-bit programs; a
    // 32-bit Windows answers both from its one view and the list keeps each title once.
    TStringList found;  // in the order read
    registry.SetProviderArch(TProviderArch::ra64bit);
    GetSoftwareFromKey(registry, kUninstallKey, found, target);
    registry.SetProviderArch(TProviderArch::ra32bit);
    GetSoftwareFromKey(registry, kUninstallKey, found, target);
    registry.SetActive(false);
    AddFoundTitles(found, titles);
    AddExtraTitle(ExtraTitle, titles);
  } catch (const std::exception& error) {
    // A partly read list would pass for the computer's whole software.
    titles.Clear();
    target.DoLog(DescribeException(error), log_level::kInfo, kProcName);
    throw;
  }
}

}  // namespace quenlar
