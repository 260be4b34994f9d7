#include "service/probe_process.h"

#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <cerrno>

#include "platform/process/detached_process.h"

namespace quenlar {

namespace {
// True when `pid` has ended and is reaped, or is no child of this process.
bool Reaped(pid_t pid) {
  int status = 0;
  pid_t result = waitpid(pid, &status, WNOHANG);
  return result == pid || (result < 0 && errno == ECHILD);
}
}  // namespace

TProbeProcess::~TProbeProcess() {
  ReapReleased();
}

void TProbeProcess::ReapReleased() {
  released_.erase(std::remove_if(released_.begin(), released_.end(), Reaped), released_.end());
}

bool TProbeProcess::Launch(const std::string& program, const std::vector<std::string>& args) {
  ReapReleased();
  std::string error;
  // The probe's console lines are in its event log; its console output goes nowhere.
  pid_t pid = StartDetached(program, args, "/dev/null", error);
  if (pid <= 0) return false;
  // A newer run takes the place of the last one, which is reaped once it ends.
  if (pid_ > 0 && !ended_) released_.push_back(pid_);
  pid_ = pid;
  ended_ = false;
  return true;
}

bool TProbeProcess::Held() {
  ReapReleased();
  // An ended run stays held until it is replaced or forgotten, as a process handle does.
  if (pid_ > 0 && !ended_ && Reaped(pid_)) ended_ = true;
  return pid_ > 0;
}

void TProbeProcess::Terminate() {
  if (pid_ > 0 && !ended_ && !Reaped(pid_)) {
    kill(pid_, SIGKILL);
    int status = 0;
    while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
  }
  pid_ = -1;
  ended_ = false;
}

}  // namespace quenlar
