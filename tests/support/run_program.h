#pragma once
// Runs a built program with extra environment variables and collects what it printed.
#include <sys/types.h>

#include <string>
#include <utility>
#include <vector>

namespace quenlar {

struct TProgramRun {
  int exitCode = -1;
  std::string output;  // standard output
  std::string errors;  // standard error
};

// `program` is a file name in QUENLAR_BIN_DIR.
TProgramRun RunProgram(const std::string& program, const std::vector<std::string>& args,
                       const std::vector<std::pair<std::string, std::string>>& env);

// Starts the program in the background with the extra environment variables, its standard output
// going nowhere; returns its process id for the caller to signal and reap. Raises when it cannot
// be started.
pid_t StartProgram(const std::string& program, const std::vector<std::string>& args,
                   const std::vector<std::pair<std::string, std::string>>& env);

// Starts the program with its standard output on a pipe whose reader takes one byte and closes
// it, as `program | head -c 1` does, and returns the raw wait status. SIGPIPE has its default
// action in the program, whatever this process does with it; standard error is discarded.
int StatusWithEarlyClosingReader(const std::string& program, const std::vector<std::string>& args);

}  // namespace quenlar
