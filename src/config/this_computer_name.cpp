/*
 * Returns this computer's name. The operating system's answer comes first, then the ComputerName
 * value kept in the registry, and it raises when neither gives a non-empty name.
 */
#include "config/this_computer_name.h"

#include "platform/registry/registry.h"
#include "platform/system/computer_name.h"

namespace quenlar {

std::string ThisComputerName() {
  if (auto name = GetLocalComputerName()) return *name;
  try {
    TRegistry registry(TRootKey::LocalMachine);
    if (registry.OpenKeyReadOnly(
            "SYSTEM\\CurrentControlSet\\Control\\ComputerName\\ComputerName")) {
      std::string name = registry.ReadString("ComputerName");
      // An empty registry value counts as failure and falls through to the raise.
      if (!name.empty()) return name;
    }
  } catch (const Exception&) {
  }
  throw Exception("GetComputerName failed.");
}

}  // namespace quenlar
