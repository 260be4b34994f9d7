#include "platform/wmi/local_process_capture.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

extern char** environ;

namespace quenlar {
namespace {

// The caller's environment in the C locale, so the tool's output has one fixed form.
std::vector<std::string> CLocaleEnvironment() {
  std::vector<std::string> result;
  for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
    std::string_view text(*entry);
    if (text.starts_with("LC_") || text.starts_with("LANG=") || text.starts_with("LANGUAGE="))
      continue;
    result.emplace_back(text);
  }
  result.emplace_back("LC_ALL=C");
  return result;
}

std::vector<char*> PointerList(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (std::string& text : texts) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

class TSpawnSetup {
 public:
  TSpawnSetup() {
    actionsOk_ = ::posix_spawn_file_actions_init(&actions_) == 0;
    attrOk_ = ::posix_spawnattr_init(&attr_) == 0;
  }
  ~TSpawnSetup() {
    if (actionsOk_) ::posix_spawn_file_actions_destroy(&actions_);
    if (attrOk_) ::posix_spawnattr_destroy(&attr_);
  }
  TSpawnSetup(const TSpawnSetup&) = delete;
  TSpawnSetup& operator=(const TSpawnSetup&) = delete;

  bool Prepare(int outputFd) {
    if (!actionsOk_ || !attrOk_) return false;
    sigset_t none;
    sigset_t defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    return ::posix_spawn_file_actions_addopen(&actions_, 0, "/dev/null", O_RDONLY, 0) == 0 &&
           ::posix_spawn_file_actions_adddup2(&actions_, outputFd, 1) == 0 &&
           ::posix_spawn_file_actions_addopen(&actions_, 2, "/dev/null", O_WRONLY, 0) == 0 &&
           ::posix_spawnattr_setsigmask(&attr_, &none) == 0 &&
           ::posix_spawnattr_setsigdefault(&attr_, &defaults) == 0 &&
           ::posix_spawnattr_setflags(&attr_, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF) == 0;
  }
  const posix_spawn_file_actions_t* Actions() const { return &actions_; }
  const posix_spawnattr_t* Attributes() const { return &attr_; }

 private:
  posix_spawn_file_actions_t actions_{};
  posix_spawnattr_t attr_{};
  bool actionsOk_ = false;
  bool attrOk_ = false;
};

int WaitForChild(pid_t pid) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  return status;
}

}  // namespace

std::optional<std::string> CaptureProgramOutput(const std::string& program,
                                                const std::vector<std::string>& args,
                                                const TCaptureLimits& limits) {
  int pipeFds[2];
  if (::pipe2(pipeFds, O_CLOEXEC) != 0) return std::nullopt;
  TSpawnSetup setup;
  if (!setup.Prepare(pipeFds[1])) {
    ::close(pipeFds[0]);
    ::close(pipeFds[1]);
    return std::nullopt;
  }
  std::vector<std::string> argvTexts{program};
  argvTexts.insert(argvTexts.end(), args.begin(), args.end());
  std::vector<std::string> envTexts = CLocaleEnvironment();
  std::vector<char*> argv = PointerList(argvTexts);
  std::vector<char*> envp = PointerList(envTexts);
  pid_t pid = 0;
  int spawnError = ::posix_spawn(&pid, program.c_str(), setup.Actions(), setup.Attributes(),
                                 argv.data(), envp.data());
  // The write end must be closed here, or the read below would never see the end of the output.
  ::close(pipeFds[1]);
  if (spawnError != 0) {
    ::close(pipeFds[0]);
    return std::nullopt;
  }

  std::string output;
  bool complete = false;
  auto deadline = std::chrono::steady_clock::now() + limits.Timeout;
  char buffer[16384];
  while (true) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    pollfd entry{pipeFds[0], POLLIN, 0};
    int ready = ::poll(&entry, 1, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) break;
    ssize_t got = ::read(pipeFds[0], buffer, sizeof buffer);
    if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (got < 0) break;
    if (got == 0) {
      complete = true;
      break;
    }
    if (output.size() + static_cast<std::size_t>(got) > limits.MaxOutput) break;
    output.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(pipeFds[0]);
  if (!complete) ::kill(pid, SIGKILL);
  int status = WaitForChild(pid);
  if (!complete || status < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    return std::nullopt;
  return output;
}

}  // namespace quenlar
