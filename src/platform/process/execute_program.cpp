#include "platform/process/execute_program.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/process/spawn_setup.h"

namespace quenlar {

namespace {

// Retries waitpid when a signal interrupts it. Any other failure gives -1; otherwise it returns
// the raw wait status for the WIF macros below.
int WaitForChild(pid_t pid) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  return status;
}

}  // namespace

TProgramResult ExecuteProgram(const std::string& program, const std::vector<std::string>& args,
                              const TProgramLimits& limits) {
  TProgramResult run;
  int pipeFds[2];
  // O_CLOEXEC keeps both ends out of programs this process starts elsewhere. The child gets the
  // write end only through the Dup actions below, because dup2 does not carry the close-on-exec
  // flag.
  if (::pipe2(pipeFds, O_CLOEXEC) != 0) {
    run.Error = std::strerror(errno);
    return run;
  }
  TSpawnSetup setup;
  setup.Open(0, "/dev/null", O_RDONLY, 0);
  setup.Dup(pipeFds[1], 1);
  if (limits.MergeErrors) {
    setup.Dup(pipeFds[1], 2);
  } else {
    setup.Open(2, "/dev/null", O_WRONLY, 0);
  }
  setup.CloseFrom(3);
  std::vector<std::string> argv{program};
  argv.insert(argv.end(), args.begin(), args.end());
  pid_t pid = 0;
  int spawnError = setup.Spawn(pid, program, std::move(argv), ChildEnvironment(limits.CLocale));
  // The write end must be closed here, or the read below would never see the end of the output.
  ::close(pipeFds[1]);
  if (spawnError != 0) {
    ::close(pipeFds[0]);
    run.Error = program + ": " + std::strerror(spawnError);
    return run;
  }
  run.Started = true;

  bool drained = false;
  // Timeout bounds the whole run, not each wait. Each pass polls only for what is left: with a
  // 15000 ms limit and 4000 ms spent, the next poll waits at most 11000 ms.
  auto deadline = std::chrono::steady_clock::now() + limits.Timeout;
  char buffer[16384];
  while (true) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      run.Error = program + ": no end within " + std::to_string(limits.Timeout.count()) + " ms";
      break;
    }
    pollfd entry{pipeFds[0], POLLIN, 0};
    int ready = ::poll(&entry, 1, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    // A poll that times out loops back, and the deadline check at the top then ends the run.
    if (ready == 0) continue;
    if (ready < 0) {
      run.Error = std::strerror(errno);
      break;
    }
    ssize_t got = ::read(pipeFds[0], buffer, sizeof buffer);
    if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (got < 0) {
      run.Error = std::strerror(errno);
      break;
    }
    if (got == 0) {
      drained = true;
      break;
    }
    // The limit is checked before appending, so Output never grows past MaxOutput. The chunk that
    // would cross it is dropped.
    if (run.Output.size() + static_cast<std::size_t>(got) > limits.MaxOutput) {
      run.Error = program + ": more than " + std::to_string(limits.MaxOutput) + " bytes of output";
      break;
    }
    run.Output.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(pipeFds[0]);
  // Unless the pipe reached end of file, the child may still be running. Killing it lets the
  // blocking wait return, so no zombie is left behind.
  if (!drained) ::kill(pid, SIGKILL);
  int status = WaitForChild(pid);
  // Completed stays false after a timeout, an overflow, a read error or a failed wait, even when
  // an exit status could be read.
  if (!drained || status < 0) return run;
  run.Completed = true;
  if (WIFEXITED(status)) {
    run.ExitCode = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    run.Error = program + ": ended by signal " + std::to_string(WTERMSIG(status));
  }
  return run;
}

}  // namespace quenlar
