#pragma once
// Runs a system tool directly (posix_spawn, never a shell) and captures its standard output.
// The run is bounded in time and output: a tool that hangs or floods is killed.
#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace quenlar {

struct TCaptureLimits {
  std::chrono::milliseconds Timeout{15000};
  std::size_t MaxOutput = 16 << 20;
};

// The standard output of `program` (an absolute path) run with `args` (without argv[0]) in the
// C locale, when it ran to completion with exit code 0; nothing otherwise.
std::optional<std::string> CaptureProgramOutput(const std::string& program,
                                                const std::vector<std::string>& args,
                                                const TCaptureLimits& limits = {});

}  // namespace quenlar
