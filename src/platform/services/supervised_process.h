#pragma once
// The process of a service the supervisor started: its pid file, and whether the process the
// file names still runs the service's program (a pid the system gave to another program since
// counts as ended).
#include <sys/types.h>

#include <filesystem>
#include <string>

namespace quenlar {

// The process id a pid file records; 0 when there is none or it is not a process id.
pid_t ReadPidFile(const std::filesystem::path& file);

// Whether `pid` lives and runs `program`: as its executable, or as the script an interpreter
// runs (argv[1]). An ended child of this process is reaped on the way.
bool ProcessRunsProgram(pid_t pid, const std::string& program);

}  // namespace quenlar
