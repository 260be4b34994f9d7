/*
 * Implements a cross-process named mutex with flock on a lock file under the machine root. The
 * name is flattened into a file name and the file is created on demand. Owning the mutex means
 * holding an open descriptor with an exclusive lock, and IsHeld probes for a holder with a
 * non-blocking shared lock.
 */
#include "platform/mutex/named_mutex.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "platform/system/machine_root.h"

namespace quenlar {

namespace {

// Windows mutex names may hold backslashes ("Global\x"); a file name may not hold slashes.
std::filesystem::path LockFilePath(const std::string& name) {
  std::string file;
  // Slashes, backslashes and NULs become underscores, so "Global\x" maps to "Global_x.lock". An
  // empty name or a dot name gets a "_" prefix, so the file is never "." or "..".
  for (char c : name) file.push_back((c == '/' || c == '\\' || c == '\0') ? '_' : c);
  if (file.empty() || file == "." || file == "..") file = "_" + file;
  return MachineRoot() / "locks" / (file + ".lock");
}

int OpenLockFile(const std::string& name, std::string& error) {
  auto path = LockFilePath(name);
  std::error_code ignored;
  // A failure to create the directory is ignored; the open below then reports it.
  std::filesystem::create_directories(path.parent_path(), ignored);
  int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) error = path.string() + ": " + std::strerror(errno);
  return fd;
}

}  // namespace

TNamedMutex::TNamedMutex(std::string name) : name_(std::move(name)) {}

TNamedMutex::~TNamedMutex() {
  Release();
}

TNamedMutex::TCreateResult TNamedMutex::CreateOwned() {
  // Calling this again while owned reports Created without reopening the file.
  if (fd_ >= 0) return TCreateResult::Created;
  int fd = OpenLockFile(name_, lastError_);
  if (fd < 0) return TCreateResult::Failed;
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    int error = errno;
    close(fd);
    // EWOULDBLOCK means another open of the file holds the lock, which can also be another
    // TNamedMutex in this process.
    if (error == EWOULDBLOCK) return TCreateResult::AlreadyExists;
    lastError_ = std::strerror(error);
    return TCreateResult::Failed;
  }
  fd_ = fd;
  return TCreateResult::Created;
}

void TNamedMutex::Release() {
  if (fd_ < 0) return;
  flock(fd_, LOCK_UN);
  close(fd_);
  fd_ = -1;
}

bool TNamedMutex::IsHeld(const std::string& name) {
  std::error_code ignored;
  auto path = LockFilePath(name);
  if (!std::filesystem::exists(path, ignored)) return false;
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  // The shared probe fails only while an exclusive lock is held. When it succeeds, closing the
  // descriptor drops the shared lock at once.
  bool held = flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  close(fd);
  return held;
}

}  // namespace quenlar
