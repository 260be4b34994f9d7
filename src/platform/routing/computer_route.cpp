#include "platform/routing/computer_route.h"

#include "platform/routing/lab_backends.h"
#include "platform/system/computer_name.h"
#include "util/string_utils.h"

namespace quenlar {

std::string BareComputerName(std::string_view computerName) {
  std::string name = Trim(computerName);
  std::size_t start = name.find_first_not_of('\\');
  return start == std::string::npos ? std::string() : name.substr(start);
}

TComputerRoute RouteComputer(std::string_view computerName) {
  std::string name = BareComputerName(computerName);
  if (name.empty() || name == "." || SameText(name, "localhost") || name == "127.0.0.1") {
    return TComputerRoute::Local;
  }
  auto local = GetLocalComputerName();
  if (local && SameText(name, *local)) return TComputerRoute::Local;
  if (auto lab = GetLabBackends(); lab && lab->KnowsHost(name)) return TComputerRoute::Lab;
  return TComputerRoute::Unreachable;
}

std::string SystemErrorText(int code) {
  switch (code) {
    case 0:
      return "The operation completed successfully.";
    case 2:
      return "The system cannot find the file specified.";
    case 3:
      return "The system cannot find the path specified.";
    case 5:
      return "Access is denied.";
    case 6:
      return "The handle is invalid.";
    case 32:
      return "The process cannot access the file because it is being used by another process.";
    case 53:
      return "The network path was not found.";
    case 67:
      return "The network name cannot be found.";
    case 80:
      return "The file exists.";
    case 87:
      return "The parameter is incorrect.";
    case 1060:
      return "The specified service does not exist as an installed service.";
    case 1722:
      return "The RPC server is unavailable.";
    case 6118:
      return "The list of servers for this workgroup is not currently available";
    default:
      return "Unknown error " + IntToStr(code) + ".";
  }
}

}  // namespace quenlar
