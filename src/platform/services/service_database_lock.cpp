/*
 * Implements the database lock as an flock on one file. Lock opens the file and takes a
 * non-blocking exclusive lock, kept while fd_ stays open. Unlock and the destructor close fd_.
 * HeldByAnother probes with a second, short-lived descriptor.
 */
#include "platform/services/service_database_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

#include "platform/services/service_status.h"

namespace quenlar {

namespace {

int OpenLockFile(const std::filesystem::path& file) {
  std::error_code ec;
  std::filesystem::create_directories(file.parent_path(), ec);
  // The lock file is created when absent. A missing parent folder is made first; if that fails,
  // the failure shows as open failing.
  return ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
}

bool TryLock(int fd) {
  // LOCK_NB answers at once when another holder has the lock; only an interrupted call is retried.
  while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno != EINTR) return false;
  }
  return true;
}

}  // namespace

TServiceDatabaseLock::~TServiceDatabaseLock() {
  if (fd_ >= 0) ::close(fd_);
}

int TServiceDatabaseLock::Lock() {
  // A second Lock on the same object is refused rather than opening another descriptor.
  if (fd_ >= 0) return service_error::kServiceDatabaseLocked;
  int fd = OpenLockFile(file_);
  if (fd < 0) return service_error::kAccessDenied;
  if (!TryLock(fd)) {
    ::close(fd);
    return service_error::kServiceDatabaseLocked;
  }
  fd_ = fd;
  return service_error::kSuccess;
}

int TServiceDatabaseLock::Unlock() {
  if (fd_ < 0) return kInvalidServiceLock;
  ::close(fd_);  // closing the only descriptor of the lock releases it
  fd_ = -1;
  return service_error::kSuccess;
}

bool TServiceDatabaseLock::HeldByAnother() const {
  // This object's own lock is never reported as another's.
  if (fd_ >= 0) return false;
  int fd = OpenLockFile(file_);
  if (fd < 0) return false;
  bool free = TryLock(fd);
  ::close(fd);
  return !free;
}

}  // namespace quenlar
