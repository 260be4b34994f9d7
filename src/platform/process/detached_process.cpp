#include "platform/process/detached_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <system_error>

#include "platform/process/spawn_setup.h"

namespace quenlar {

namespace {

// A process in state Z has ended; only its parent's wait is missing.
bool IsZombie(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return false;
  std::size_t close = line.rfind(')');
  return close != std::string::npos && close + 2 < line.size() && line[close + 2] == 'Z';
}

int OpenPidFd(pid_t pid) {
  return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
}

}  // namespace

pid_t StartDetached(const std::string& program, const std::vector<std::string>& args,
                    const std::filesystem::path& outputFile, std::string& error) {
  TSpawnSetup setup(/*newSession=*/true);
  setup.Open(0, "/dev/null", O_RDONLY, 0);
  setup.Open(1, outputFile.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
  setup.Dup(1, 2);
  setup.CloseFrom(3);
  std::vector<std::string> argv{program};
  argv.insert(argv.end(), args.begin(), args.end());
  pid_t pid = -1;
  int spawnError = setup.Spawn(pid, program, std::move(argv), ChildEnvironment(false));
  if (spawnError != 0) {
    error = program + ": " + std::strerror(spawnError);
    return -1;
  }
  return pid;
}

bool ProcessAlive(pid_t pid) {
  if (pid <= 0) return false;
  if (::kill(pid, 0) != 0 && errno == ESRCH) return false;
  return !IsZombie(pid);
}

std::filesystem::path ProcessExecutable(pid_t pid) {
  std::error_code error;
  std::filesystem::path target =
      std::filesystem::read_symlink("/proc/" + std::to_string(pid) + "/exe", error);
  return error ? std::filesystem::path() : target;
}

void ReapIfChild(pid_t pid) {
  int status = 0;
  while (::waitpid(pid, &status, WNOHANG) < 0 && errno == EINTR) {
  }
}

bool WaitForProcessEnd(pid_t pid, std::chrono::milliseconds timeout) {
  // A process descriptor becomes readable when the process ends, child or not.
  int fd = OpenPidFd(pid);
  if (fd < 0) return !ProcessAlive(pid);
  auto deadline = std::chrono::steady_clock::now() + timeout;
  bool ended = false;
  while (!ended) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    pollfd entry{fd, POLLIN, 0};
    int ready = ::poll(&entry, 1, static_cast<int>(std::max<long long>(left.count(), 0)));
    if (ready < 0 && errno == EINTR) continue;
    ended = ready > 0;
    if (ready <= 0) break;
  }
  ::close(fd);
  if (ended) ReapIfChild(pid);
  return ended;
}

bool StopProcess(pid_t pid, std::chrono::milliseconds grace) {
  if (!ProcessAlive(pid)) {
    ReapIfChild(pid);
    return true;
  }
  ::kill(pid, SIGTERM);
  if (WaitForProcessEnd(pid, grace)) return true;
  ::kill(pid, SIGKILL);
  return WaitForProcessEnd(pid, std::chrono::seconds(5));
}

}  // namespace quenlar
