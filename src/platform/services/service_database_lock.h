#pragma once
// The service database lock: an exclusive flock on a lock file, held by one manager object
// from LockDatabase until UnlockDatabase or its end. The kernel drops it when the holder dies.
#include <filesystem>

namespace quenlar {

inline constexpr int kInvalidServiceLock = 1071;

class TServiceDatabaseLock {
 public:
  explicit TServiceDatabaseLock(std::filesystem::path file) : file_(std::move(file)) {}
  ~TServiceDatabaseLock();
  TServiceDatabaseLock(const TServiceDatabaseLock&) = delete;
  TServiceDatabaseLock& operator=(const TServiceDatabaseLock&) = delete;

  // 0, 1055 while another holder has it (this object again included: a lock is not taken
  // twice), or 5 when the lock file cannot be opened.
  int Lock();
  // 0, or 1071 when this object does not hold it.
  int Unlock();
  // Whether someone other than this object holds the lock now; a start waits for no one and
  // answers 1055 then, as Windows does.
  bool HeldByAnother() const;

 private:
  std::filesystem::path file_;
  int fd_ = -1;
};

}  // namespace quenlar
