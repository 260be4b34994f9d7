#pragma once
// The commands of quenlar-net: each asks one routed platform call about a computer and prints
// the answer, so an administrator sees what the probe would see of it.
#include <iosfwd>
#include <string>
#include <vector>

namespace quenlar {

// Runs the command named by args[0]; 0 on success, 1 when the call failed (the error is written
// to `err`), 2 for a usage error.
int RunNetCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

void PrintNetUsage(std::ostream& err);

}  // namespace quenlar
