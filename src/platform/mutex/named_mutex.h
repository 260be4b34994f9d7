#pragma once
// A named mutex shared between processes: an exclusive flock on ROOT/locks/<name>.lock. The
// kernel frees it when the holder dies, as Windows abandons a mutex with its owner.
#include <string>

namespace quenlar {

class TNamedMutex {
 public:
  enum class TCreateResult { Created, AlreadyExists, Failed };

  explicit TNamedMutex(std::string name);
  ~TNamedMutex();  // releases the mutex if held
  TNamedMutex(const TNamedMutex&) = delete;
  TNamedMutex& operator=(const TNamedMutex&) = delete;

  // Creates the mutex owned by this process; AlreadyExists when another holder has it.
  TCreateResult CreateOwned();
  void Release();
  bool Owned() const { return fd_ >= 0; }
  const std::string& LastErrorText() const { return lastError_; }

  // True while some process holds the named mutex (the open-to-test of the scheduler).
  static bool IsHeld(const std::string& name);

 private:
  std::string name_;
  int fd_ = -1;
  std::string lastError_;
};

}  // namespace quenlar
