#pragma once
// The commands of quenlar-svc: list, status, start and stop a computer's services through the
// routed service control manager (this computer, or a lab host with --computer).
#include <ostream>
#include <string>
#include <vector>

namespace quenlar {

// 0 on success; 1 when the service manager refused (the Windows code and its text on `err`);
// 2 for a command line that cannot be used.
int RunSvcCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

void PrintSvcUsage(std::ostream& out);

}  // namespace quenlar
