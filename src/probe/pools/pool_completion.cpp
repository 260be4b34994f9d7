/*
 * Keeps the done flag under its own mutex. Signal sets it and wakes every waiter, and Wait returns
 * Finished if it is set within the limit, otherwise TimedOut.
 */
#include "probe/pools/pool_completion.h"

namespace quenlar {

void TPoolCompletion::Signal() {
  std::lock_guard guard(mutex_);
  done_ = true;
  signalled_.notify_all();
}

bool TPoolCompletion::Signalled() {
  std::lock_guard guard(mutex_);
  return done_;
}

TPoolWaitResult TPoolCompletion::Wait(TClock::TDuration limit) {
  std::unique_lock lock(mutex_);
  return WaitFor(signalled_, lock, limit, [this] { return done_; }) ? TPoolWaitResult::Finished
                                                                    : TPoolWaitResult::TimedOut;
}

}  // namespace quenlar
