#pragma once
// The end of a pool as its starter waits for it: signalled once, and a wait that begins after
// the pool has ended succeeds at once.
#include <condition_variable>
#include <mutex>

#include "util/clock.h"

namespace quenlar {

enum class TPoolWaitResult { Finished, TimedOut };

class TPoolCompletion {
 public:
  void Signal();
  bool Signalled();
  TPoolWaitResult Wait(TClock::TDuration limit);

 private:
  std::mutex mutex_;
  std::condition_variable signalled_;
  bool done_ = false;
};

}  // namespace quenlar
