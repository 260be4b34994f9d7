#include "platform/system/process_settings.h"

#include <unistd.h>

#include <cstdlib>

#include "util/string_utils.h"

namespace quenlar {

namespace {

// Nothing for an unset or empty variable.
const char* Variable(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0' ? value : nullptr;
}

std::filesystem::path DefaultMachineRoot() {
  if (geteuid() == 0) return "/var/lib/quenlar";
  if (const char* state = Variable("XDG_STATE_HOME")) {
    return std::filesystem::path(state) / "quenlar";
  }
  if (const char* home = Variable("HOME")) {
    return std::filesystem::path(home) / ".local" / "state" / "quenlar";
  }
  return "/var/lib/quenlar";
}

}  // namespace

TProcessSettings ReadProcessSettings() {
  TProcessSettings settings;
  const char* root = Variable(kMachineRootVariable);
  settings.machineRoot = root != nullptr ? std::filesystem::path(root) : DefaultMachineRoot();
  if (const char* lab = Variable(kLabDirVariable)) settings.labDirectory = lab;
  const char* lookup = Variable(kNameLookupVariable);
  settings.nameLookup =
      lookup != nullptr && SameText(lookup, "lab") ? TNameLookup::Inside : TNameLookup::System;
  const char* unc = Variable(kUncRootVariable);
  settings.uncRoot = unc != nullptr ? std::filesystem::path(unc) : "/mnt/quenlar";
  return settings;
}

}  // namespace quenlar
