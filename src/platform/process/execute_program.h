#pragma once
// Runs a program directly (posix_spawn, never a shell: the program and its arguments are a list,
// so no argument can become a command) and captures what it writes. The run is bounded in time
// and output: a program that hangs or floods is killed.
#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

namespace quenlar {

struct TProgramLimits {
  std::chrono::milliseconds Timeout{15000};
  std::size_t MaxOutput = 16 << 20;
  bool MergeErrors = false;  // standard error into the captured output; otherwise discarded
  bool CLocale = true;       // run in the C locale, so the output has one fixed form
};

struct TProgramResult {
  bool Started = false;    // false: the program could not be started (see Error)
  bool Completed = false;  // ran to its end within the limits and was reaped
  int ExitCode = -1;       // when it exited; -1 when a signal ended it
  std::string Output;
  std::string Error;  // why it did not start or did not complete; empty otherwise

  bool Succeeded() const { return Completed && ExitCode == 0; }
};

// `program` is an absolute path; `args` come without argv[0]. Reads until the pipe is empty and
// the program has ended.
TProgramResult ExecuteProgram(const std::string& program, const std::vector<std::string>& args,
                              const TProgramLimits& limits = {});

}  // namespace quenlar
