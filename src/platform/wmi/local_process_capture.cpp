/*
 * Runs a program through ExecuteProgram with the caller's timeout and output cap copied across,
 * and returns its output only when the run succeeded.
 */
#include "platform/wmi/local_process_capture.h"

#include "platform/process/execute_program.h"

namespace quenlar {

std::optional<std::string> CaptureProgramOutput(const std::string& program,
                                                const std::vector<std::string>& args,
                                                const TCaptureLimits& limits) {
  TProgramLimits runLimits;
  runLimits.Timeout = limits.Timeout;
  runLimits.MaxOutput = limits.MaxOutput;
  TProgramResult run = ExecuteProgram(program, args, runLimits);
  if (!run.Succeeded()) return std::nullopt;
  return std::move(run.Output);
}

}  // namespace quenlar
