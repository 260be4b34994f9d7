#pragma once
// Every call that names a computer is routed by that name: this computer goes to the native
// backend, a host of the lab network to the lab backend, any other computer answers as an
// unreachable Windows computer would.
#include <string>
#include <string_view>

namespace quenlar {

enum class TComputerRoute { Local, Lab, Unreachable };

// Accepts "NAME" or "\\NAME"; empty, ".", "localhost" and this computer's name are local.
TComputerRoute RouteComputer(std::string_view computerName);
// The name without leading backslashes and surrounding blanks.
std::string BareComputerName(std::string_view computerName);

// Windows error codes and texts the unreachable backend answers with.
constexpr int kErrorBadNetPath = 53;    // "The network path was not found."
std::string SystemErrorText(int code);  // Windows wording for the codes the system meets

}  // namespace quenlar
