#include "platform/system/machine_root.h"

#include <unistd.h>

#include <cstdlib>

namespace quenlar {

std::filesystem::path MachineRoot() {
  if (const char* root = std::getenv("QUENLAR_MACHINE_ROOT"); root != nullptr && *root != '\0') {
    return std::filesystem::path(root);
  }
  if (geteuid() == 0) return "/var/lib/quenlar";
  if (const char* state = std::getenv("XDG_STATE_HOME"); state != nullptr && *state != '\0') {
    return std::filesystem::path(state) / "quenlar";
  }
  if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
    return std::filesystem::path(home) / ".local" / "state" / "quenlar";
  }
  return "/var/lib/quenlar";
}

}  // namespace quenlar
