/*
 * Process helpers for tests: the id of a child that has already ended and been reaped, a child
 * kept alive until its owner ends, and running code on a thread whose file permission override
 * capabilities are dropped.
 */
#include "test_processes.h"

#include <linux/capability.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

namespace quenlar::test {

pid_t EndedProcessId() {
  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  if (child < 0) return -1;
  int status = 0;
  // Reaping the child means the returned id names no live process.
  while (::waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  return child;
}

TLiveChild::TLiveChild() {
  int fds[2];
  if (::pipe(fds) != 0) return;
  pid_ = ::fork();
  if (pid_ == 0) {
    ::close(fds[1]);
    char byte;
    // The child blocks until the parent's write end closes, which it sees as end of file, and then
    // exits.
    while (::read(fds[0], &byte, 1) < 0 && errno == EINTR) {
    }
    ::_exit(0);
  }
  ::close(fds[0]);
  if (pid_ < 0) {
    ::close(fds[1]);
    return;
  }
  release_ = fds[1];
}

TLiveChild::~TLiveChild() {
  // The release end is closed before waiting, since the child exits only after that close; waiting
  // first would hang.
  if (release_ >= 0) ::close(release_);
  if (pid_ > 0) {
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
  }
}

bool RunWithFilePermissionsEnforced(const std::function<void()>& body) {
  bool dropped = false;
  std::thread worker([&] {
    // Capabilities belong to each thread; the raw call changes this thread's only.
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
    if (::syscall(SYS_capget, &header, data) != 0) return;
    // Only the effective set loses these three capabilities. If capget or capset fails, the body
    // never runs and false is returned.
    for (const int capability : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER}) {
      data[CAP_TO_INDEX(capability)].effective &= ~CAP_TO_MASK(capability);
    }
    if (::syscall(SYS_capset, &header, data) != 0) return;
    dropped = true;
    body();
  });
  worker.join();
  return dropped;
}

}  // namespace quenlar::test
