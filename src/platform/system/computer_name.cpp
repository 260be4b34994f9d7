#include "platform/system/computer_name.h"

#include <limits.h>
#include <unistd.h>

namespace quenlar {

std::optional<std::string> GetLocalComputerName() {
  char buffer[HOST_NAME_MAX + 1] = {};
  if (gethostname(buffer, sizeof(buffer) - 1) != 0 || buffer[0] == '\0') return std::nullopt;
  std::string name(buffer);
  // Windows names a computer without its DNS domain.
  if (auto dot = name.find('.'); dot != std::string::npos) name.resize(dot);
  return name;
}

}  // namespace quenlar
