/*
 * Starts and supervises detached background processes on Linux. StartDetached spawns a program in
 * a new session through TSpawnSetup, with stdin from /dev/null and stdout and stderr appended to a
 * file. StartDetachedAs does the same under another user: it forks, drops groups and ids in the
 * child, and reports a failed exec through a pipe. ProcessAlive, WaitForProcessEnd and StopProcess
 * check, wait for and end a process by pid, reaping it when it is a child of this process.
 */
#include "platform/process/detached_process.h"

#include <fcntl.h>
#include <grp.h>
#include <linux/close_range.h>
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
  // The command name sits in parentheses and may itself hold ")". The state is one blank after the
  // last ")", so the search runs from the right.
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
  // Signal 0 only tests existence. EPERM still means the process exists, so only ESRCH counts as
  // gone.
  if (::kill(pid, 0) != 0 && errno == ESRCH) return false;
  // A zombie has ended although kill still finds it, so it counts as not alive.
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
  // WNOHANG never blocks. For a pid that is not our child, waitpid fails with ECHILD and the loop
  // ends.
  while (::waitpid(pid, &status, WNOHANG) < 0 && errno == EINTR) {
  }
}

bool WaitForProcessEnd(pid_t pid, std::chrono::milliseconds timeout) {
  // A process descriptor becomes readable when the process ends, child or not.
  int fd = OpenPidFd(pid);
  // Without a descriptor there is no waiting; the answer is a snapshot of liveness.
  if (fd < 0) return !ProcessAlive(pid);
  auto deadline = std::chrono::steady_clock::now() + timeout;
  bool ended = false;
  while (!ended) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    pollfd entry{fd, POLLIN, 0};
    // The time left is recomputed each round so interruptions do not stretch the deadline. It is
    // clamped to 0 because poll waits forever on a negative timeout.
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
  // SIGTERM gives the process `grace` to exit. SIGKILL follows with a fixed five-second wait.
  if (WaitForProcessEnd(pid, grace)) return true;
  ::kill(pid, SIGKILL);
  return WaitForProcessEnd(pid, std::chrono::seconds(5));
}

}  // namespace quenlar

namespace quenlar {

namespace {

// The pointers point into `texts`, which must outlive them and stay unchanged. The trailing null
// ends the list as execve requires.
std::vector<char*> PointersOf(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (std::string& text : texts) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

std::vector<std::string> UserEnvironment(const TRunAsUser& user) {
  std::vector<std::string> environment;
  for (std::string& entry : ChildEnvironment(false)) {
    if (entry.starts_with("HOME=") || entry.starts_with("USER=") || entry.starts_with("LOGNAME=")) {
      continue;
    }
    environment.push_back(std::move(entry));
  }
  environment.push_back("HOME=" + user.home);
  environment.push_back("USER=" + user.name);
  environment.push_back("LOGNAME=" + user.name);
  return environment;
}

// The child between fork and exec may only make async-signal-safe calls: everything it needs
// was prepared before the fork. On failure it reports its errno through `report` and exits.
[[noreturn]] void RunChildAs(const char* program, char* const* argv, char* const* envp, int output,
                             int report, const TRunAsUser& user, const std::vector<gid_t>& groups) {
  int failure = 0;
  sigset_t none;
  sigemptyset(&none);
  // Dispositions and the signal mask survive fork, and ignored signals survive exec, so both are
  // reset before the program starts.
  for (int signal = 1; signal < NSIG; ++signal) ::signal(signal, SIG_DFL);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
  int input = ::open("/dev/null", O_RDONLY);
  // Groups and gid are set before uid, because after setuid the process may lose the right to
  // change them.
  if (::setsid() < 0 || input < 0 || ::dup2(input, 0) < 0 || ::dup2(output, 1) < 0 ||
      ::dup2(output, 2) < 0 || ::setgroups(groups.size(), groups.data()) != 0 ||
      ::setgid(user.gid) != 0 || ::setuid(user.uid) != 0) {
    failure = errno;
  } else {
    ::close_range(3, ~0U, CLOSE_RANGE_CLOEXEC);
    ::execve(program, argv, envp);
    failure = errno;
  }
  while (::write(report, &failure, sizeof failure) < 0 && errno == EINTR) {
  }
  ::_exit(127);
}

}  // namespace

pid_t StartDetachedAs(const std::string& program, const std::vector<std::string>& args,
                      const std::filesystem::path& outputFile, const TRunAsUser& user,
                      std::string& error) {
  int groupCount = 64;
  std::vector<gid_t> groups(static_cast<std::size_t>(groupCount));
  // 64 is a first guess. When the user has more groups, getgrouplist fails and sets groupCount to
  // the needed size, so the second call fills a vector of that size.
  if (::getgrouplist(user.name.c_str(), user.gid, groups.data(), &groupCount) < 0) {
    groups.resize(static_cast<std::size_t>(groupCount));
    ::getgrouplist(user.name.c_str(), user.gid, groups.data(), &groupCount);
  }
  groups.resize(static_cast<std::size_t>(std::max(groupCount, 0)));
  std::vector<std::string> argvTexts{program};
  argvTexts.insert(argvTexts.end(), args.begin(), args.end());
  std::vector<std::string> environment = UserEnvironment(user);
  std::vector<char*> argv = PointersOf(argvTexts);
  std::vector<char*> envp = PointersOf(environment);

  // O_CLOEXEC keeps this descriptor out of the program; only the child's dup2 copies on 1 and 2
  // stay open.
  int output = ::open(outputFile.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  if (output < 0) {
    error = outputFile.string() + ": " + std::strerror(errno);
    return -1;
  }
  int report[2];
  if (::pipe2(report, O_CLOEXEC) != 0) {
    error = std::string("pipe: ") + std::strerror(errno);
    ::close(output);
    return -1;
  }
  pid_t pid = ::fork();
  if (pid == 0)
    RunChildAs(program.c_str(), argv.data(), envp.data(), output, report[1], user, groups);
  int forkError = errno;
  ::close(report[1]);
  ::close(output);
  if (pid < 0) {
    ::close(report[0]);
    error = std::string("fork: ") + std::strerror(forkError);
    return -1;
  }
  // The report pipe closes at the exec without a word; a failure sends its errno first.
  int childError = 0;
  ssize_t n = 0;
  while ((n = ::read(report[0], &childError, sizeof childError)) < 0 && errno == EINTR) {
  }
  ::close(report[0]);
  // A full errno-sized read means the child failed before exec and exited with 127. The wait reaps
  // that child.
  if (n == static_cast<ssize_t>(sizeof childError)) {
    WaitForProcessEnd(pid, std::chrono::seconds(5));
    error = program + " as " + user.name + ": " + std::strerror(childError);
    return -1;
  }
  return pid;
}

}  // namespace quenlar
