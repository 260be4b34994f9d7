/*
 * Starts programs from QUENLAR_BIN_DIR with posix_spawn in three ways: in the background with
 * output discarded, to completion with standard output and error captured, or with a reader that
 * closes after one byte. TSpawnLine builds the path, argv and environment for the first two. Its
 * char pointer vectors point into its own strings, so it must stay alive and unchanged until the
 * spawn call returns. Pipes are made close-on-exec so the child keeps only the ends duplicated
 * onto its standard streams.
 */
#include "run_program.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <stdexcept>
#include <thread>

// The process's own environment, which is copied into the child's environment.
extern char** environ;

namespace quenlar {

namespace {
// Reads until end of file, which comes once every writer has closed its end, and then closes the
// descriptor.
std::string Drain(int fd) {
  std::string data;
  char buffer[4096];
  ssize_t got;
  while ((got = read(fd, buffer, sizeof(buffer))) > 0)
    data.append(buffer, static_cast<size_t>(got));
  close(fd);
  return data;
}

// The program's path, its arguments and this process's environment with the extras, as the
// spawn call takes them.
struct TSpawnLine {
  std::string path;
  std::vector<std::string> argStrings, envStrings;
  std::vector<char*> argv, envp;

  TSpawnLine(const std::string& program, const std::vector<std::string>& args,
             const std::vector<std::pair<std::string, std::string>>& env) {
    const char* binDir = std::getenv("QUENLAR_BIN_DIR");
    if (binDir == nullptr) throw std::runtime_error("QUENLAR_BIN_DIR is not set");
    path = std::string(binDir) + "/" + program;
    // An extra variable takes the place of an inherited one of the same name: the C library
    // would find the inherited one first.
    for (char** e = environ; *e != nullptr; ++e) {
      std::string entry = *e;
      // The name is the text before the first '='; an entry with no '=' counts as all name.
      std::string name = entry.substr(0, entry.find('='));
      bool replaced = std::any_of(env.begin(), env.end(),
                                  [&](const auto& extra) { return extra.first == name; });
      if (!replaced) envStrings.push_back(std::move(entry));
    }
    // The extras come after the inherited entries, in the order given.
    for (const auto& [name, value] : env) envStrings.push_back(name + "=" + value);
    // Pointers are taken only once envStrings is complete, because growing the vector could move
    // the strings and leave earlier pointers dangling.
    for (auto& s : envStrings) envp.push_back(s.data());
    envp.push_back(nullptr);
    // argv[0] is the full path, not the bare program name.
    argStrings.push_back(path);
    argStrings.insert(argStrings.end(), args.begin(), args.end());
    for (auto& s : argStrings) argv.push_back(s.data());
    argv.push_back(nullptr);
  }
};
}  // namespace

pid_t StartProgram(const std::string& program, const std::vector<std::string>& args,
                   const std::vector<std::pair<std::string, std::string>>& env) {
  TSpawnLine line(program, args, env);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Only standard output is redirected, so standard error stays this process's.
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  int spawned =
      posix_spawn(&pid, line.path.c_str(), &actions, nullptr, line.argv.data(), line.envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) throw std::runtime_error("cannot start " + line.path);
  return pid;
}

TProgramRun RunProgram(const std::string& program, const std::vector<std::string>& args,
                       const std::vector<std::pair<std::string, std::string>>& env) {
  TSpawnLine line(program, args, env);
  int out[2], err[2];
  if (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
  pid_t pid;
  int spawned =
      posix_spawn(&pid, line.path.c_str(), &actions, nullptr, line.argv.data(), line.envp.data());
  posix_spawn_file_actions_destroy(&actions);
  // The parent closes its write ends so that Drain sees end of file once the child exits; an open
  // copy here would make the reads block forever.
  close(out[1]);
  close(err[1]);
  if (spawned != 0) throw std::runtime_error("cannot start " + line.path);
  TProgramRun run;
  // Standard error is drained on a second thread at the same time, so the child cannot block on a
  // full error pipe while this thread waits on standard output.
  std::thread errReader([&] { run.errors = Drain(err[0]); });
  run.output = Drain(out[0]);
  errReader.join();
  int status = 0;
  waitpid(pid, &status, 0);
  // A child killed by a signal gives -1 instead of an exit code.
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

int StatusWithEarlyClosingReader(const std::string& program, const std::vector<std::string>& args) {
  std::string path = std::string(std::getenv("QUENLAR_BIN_DIR")) + "/" + program;
  // This argv is built directly, and the child inherits this process's environment unchanged.
  std::vector<std::string> argStrings{path};
  argStrings.insert(argStrings.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& arg : argStrings) argv.push_back(arg.data());
  argv.push_back(nullptr);

  int out[2];
  if (pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  // Resetting SIGPIPE to its default action means that a write after the reader has gone ends the
  // child by signal, even if this process ignores SIGPIPE.
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
  pid_t pid = -1;
  int spawned = posix_spawn(&pid, path.c_str(), &actions, &attributes, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  // After this close the child holds the only write end, so the read below sees end of file if the
  // child exits without writing.
  close(out[1]);
  if (spawned != 0) {
    close(out[0]);
    throw std::runtime_error("cannot start " + path);
  }
  char byte = 0;
  // Waits for one byte or for end of file, and retries only when a signal interrupts the read.
  while (read(out[0], &byte, 1) < 0 && errno == EINTR) {
  }
  // Closing the read end is what makes the child's later writes raise SIGPIPE.
  close(out[0]);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  // The raw status is returned so the caller can tell a signal death, such as SIGPIPE, from a
  // normal exit.
  return status;
}

}  // namespace quenlar
