#pragma once
// Every call that names a computer is routed by that name: this computer goes to the native
// backend, a host of the lab network to the lab backend, any other computer to the backend that
// answers for it (today: as an unreachable Windows computer would). The backend table
// (backend_table.h) maps each route to its backend per facility.
#include <string>
#include <string_view>

#include "platform/system/system_error_text.h"

namespace quenlar {

enum class TComputerRoute { Local, Lab, Other };

// Routes by the installed backend table. Accepts "NAME" or "\\NAME"; empty, ".", "localhost",
// "127.0.0.1" and this computer's name are local; a name the lab's roster knows is a lab host.
TComputerRoute RouteComputer(std::string_view computerName);
// The name without leading backslashes and surrounding blanks.
std::string BareComputerName(std::string_view computerName);
// True for the names that always mean this computer, whatever the lab holds.
bool IsLocalComputerName(const std::string& bareName);

// The Windows error code an unreachable computer answers with.
constexpr int kErrorBadNetPath = 53;  // "The network path was not found."

}  // namespace quenlar
