#pragma once
// Runs a program as a child process and measures it as the kernel accounts it: wall time from
// spawn to exit, and the child's own CPU time and peak memory from wait4().
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

extern char** environ;

namespace quenlar::bench {

struct TChildRun {
  int status = 0;  // as wait4() gives it
  double wallSeconds = 0;
  double userSeconds = 0;
  double systemSeconds = 0;
  long peakMemoryKiB = 0;  // ru_maxrss

  double CpuSeconds() const { return userSeconds + systemSeconds; }
  bool ExitedWith(int code) const { return WIFEXITED(status) && WEXITSTATUS(status) == code; }
};

inline double TimevalSeconds(const timeval& value) {
  return static_cast<double>(value.tv_sec) + static_cast<double>(value.tv_usec) / 1e6;
}

// Runs `args` (args[0] is the program's path; no shell) in the caller's environment, standard
// input from /dev/null and standard output and error to `output`. Raises std::runtime_error when
// the program cannot be started.
inline TChildRun RunChild(std::vector<std::string> args, const std::filesystem::path& output) {
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  pid_t child = 0;
  const auto start = std::chrono::steady_clock::now();
  int spawned = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) {
    throw std::runtime_error("cannot run " + args[0] + ": " + std::strerror(spawned));
  }
  TChildRun run;
  rusage usage{};
  while (::wait4(child, &run.status, 0, &usage) < 0) {
    if (errno != EINTR) {
      throw std::runtime_error("waiting for " + args[0] + " failed: " + std::strerror(errno));
    }
  }
  run.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  run.userSeconds = TimevalSeconds(usage.ru_utime);
  run.systemSeconds = TimevalSeconds(usage.ru_stime);
  run.peakMemoryKiB = usage.ru_maxrss;
  return run;
}

// The folder of this program, where the project's other programs are built beside it.
inline std::filesystem::path ProgramFolder() {
  std::error_code error;
  std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) throw std::runtime_error("cannot find this program's folder: " + error.message());
  return self.parent_path();
}

}  // namespace quenlar::bench
