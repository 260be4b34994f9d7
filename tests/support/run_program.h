#pragma once
// Runs a built program with extra environment variables and collects what it printed.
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

}  // namespace quenlar
