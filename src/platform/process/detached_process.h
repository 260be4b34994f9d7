#pragma once
// Programs that outlive the call that starts them: a server started in its own session, and the
// checks and signals that find and end it again by its process id.
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace quenlar {

// Starts `program` (an absolute path) with `args` in a session of its own, standard input from
// /dev/null and standard output and error appended to `outputFile`. Returns its process id, or
// -1 with the reason in `error`. The caller reaps it (ReapIfChild) or leaves it to the system.
pid_t StartDetached(const std::string& program, const std::vector<std::string>& args,
                    const std::filesystem::path& outputFile, std::string& error);

// Another user of this computer for a program to run as.
struct TRunAsUser {
  uid_t uid = 0;
  gid_t gid = 0;
  std::string name;  // for its supplementary groups and USER/LOGNAME
  std::string home;  // HOME
};

// StartDetached as `user`: the child takes the user's groups, group and user id before it runs
// the program, and its HOME, USER and LOGNAME. Only root can do this. The output file is opened
// by the caller, so it may lie where the user cannot write.
pid_t StartDetachedAs(const std::string& program, const std::vector<std::string>& args,
                      const std::filesystem::path& outputFile, const TRunAsUser& user,
                      std::string& error);

// True while a process with this id exists and has not ended (a zombie counts as ended).
bool ProcessAlive(pid_t pid);

// The file the process runs, or empty when it cannot be read (ended, or another user's).
std::filesystem::path ProcessExecutable(pid_t pid);

// Collects the exit status of `pid` if it is an ended child of this process.
void ReapIfChild(pid_t pid);

// Waits until the process has ended or `timeout` has passed; true when it ended.
bool WaitForProcessEnd(pid_t pid, std::chrono::milliseconds timeout);

// SIGTERM, then SIGKILL when it has not ended within `grace`; true when it has ended.
bool StopProcess(pid_t pid, std::chrono::milliseconds grace);

}  // namespace quenlar
