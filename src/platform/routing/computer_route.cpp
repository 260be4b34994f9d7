/*
 * Turns a computer name as callers give it into a route. BareComputerName strips blanks and
 * leading backslashes, IsLocalComputerName knows this computer's fixed aliases and its own name,
 * and RouteComputer asks the installed backend table.
 */
#include "platform/routing/computer_route.h"

#include "platform/system/computer_name.h"
#include "platform/system/process_context.h"
#include "util/string_utils.h"

namespace quenlar {

std::string BareComputerName(std::string_view computerName) {
  std::string name = Trim(computerName);
  std::size_t start = name.find_first_not_of('\\');
  // A name of backslashes only, such as "\\", leaves nothing and yields an empty name.
  return start == std::string::npos ? std::string() : name.substr(start);
}

bool IsLocalComputerName(const std::string& name) {
  if (name.empty() || name == "." || SameText(name, "localhost") || name == "127.0.0.1") {
    return true;
  }
  auto local = GetLocalComputerName();
  return local && SameText(name, *local);
}

TComputerRoute RouteComputer(std::string_view computerName) {
  return CurrentBackends()->Route(computerName);
}

}  // namespace quenlar
