#include "collect/steps/software_registry_step.h"

#include <exception>
#include <vector>

#include "collect/steps/software_titles.h"
#include "inventory/machine_info_conversions.h"
#include "platform/registry/registry.h"
#include "platform/system/system_error_text.h"
#include "util/date_time.h"
#include "util/exception.h"

namespace quenlar {

namespace {

constexpr const char* kProcName = "TCollectionManager.NonWMI_Software";

// The error a failed operating-system call reports with its code and the system's text, as the
// classic run-time library words it.
QUENLAR_DECLARE_EXCEPTION(EOSError, Exception);

[[noreturn]] void RaiseOSError(int code) {
  if (code == 0) throw EOSError("A call to an OS function failed");
  std::string text = SystemErrorText(code);
  // The classic wording drops the message's closing full stop.
  while (!text.empty() && (text.back() == '.' || static_cast<unsigned char>(text.back()) <= ' '))
    text.pop_back();
  throw EOSError("System Error.  Code: " + std::to_string(code) + ".\r\n" + text);
}

// A display name of another type than text cannot name a program; it counts as an empty one.
std::string DisplayNameOf(TRegistry& registry) {
  const auto type = registry.GetDataType(kDisplayNameValue);
  if (type != TRegDataType::String && type != TRegDataType::ExpandString) return {};
  return registry.ReadString(kDisplayNameValue);
}

// The display names of the entries under `key`, which the caller has listed and closed.
void AddDisplayNames(TRegistry& registry, const std::string& key,
                     const std::vector<std::string>& subKeys, TStringList& titles) {
  for (const std::string& subKey : subKeys) {
    if (!registry.OpenKeyReadOnly(key + "\\" + subKey)) continue;
    if (registry.ValueExists(kDisplayNameValue)) titles.Add(DisplayNameOf(registry));
    registry.CloseKey();
  }
}

}  // namespace

void NonWMI_Software(const std::string& ExtraTitle, TStringList& titles,
                     TCollectionTarget& target) {
  target.DoLog("NonWMI_Software : Start", log_level::kDebug, kProcName);
  titles.Clear();
  try {
    TRegistry registry(TRootKey::LocalMachine);
    if (!target.MachineName.empty() && !registry.RegistryConnect(AddUNCPrefix(target.MachineName)))
      RaiseOSError(registry.LastError());
    target.Rec.IsOnline = true;
    target.Rec.LastOnline = Now();

    if (!registry.OpenKeyReadOnly(kUninstallKey)) RaiseOSError(registry.LastError());
    std::vector<std::string> subKeys = registry.GetKeyNames();
    registry.CloseKey();
    TStringList found;  // in the order read
    AddDisplayNames(registry, kUninstallKey, subKeys, found);

    // Only a 64-bit Windows has the key of its 32-bit programs.
    if (registry.OpenKeyReadOnly(kUninstallKey32)) {
      subKeys = registry.GetKeyNames();
      registry.CloseKey();
      AddDisplayNames(registry, kUninstallKey32, subKeys, found);
    }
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
