#pragma once
// Processes and rights for tests: a process id nobody has, a child that stays alive, and running
// code with the file permissions that root would otherwise pass over.
#include <sys/types.h>

#include <functional>

namespace quenlar::test {

// The id of a child process that has exited and been reaped, so no process has it (until the
// system reuses it); -1 when the child could not be started.
pid_t EndedProcessId();

// Runs `body` on a thread of its own without the capabilities that let root pass over file
// permissions, so the permission bits apply to it as to any other user. False, without
// running it, when they cannot be dropped.
bool RunWithFilePermissionsEnforced(const std::function<void()>& body);

// A child process that lives as long as the object: it waits for a pipe to close.
class TLiveChild {
 public:
  TLiveChild();
  ~TLiveChild();
  TLiveChild(const TLiveChild&) = delete;
  TLiveChild& operator=(const TLiveChild&) = delete;
  pid_t Pid() const { return pid_; }  // -1 when it could not be started

 private:
  pid_t pid_ = -1;
  int release_ = -1;  // closing it lets the child exit
};

}  // namespace quenlar::test
