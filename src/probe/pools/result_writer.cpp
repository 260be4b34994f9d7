/*
 * Queues jobs from worker threads and runs them one at a time, in the order they were posted, on
 * one pool thread. running_ decides whether Post queues a job or runs it inline. Finish sets
 * finishing_ and blocks until Execute has drained the queue, cleared running_ and signalled
 * ended_.
 */
#include "probe/pools/result_writer.h"

#include <system_error>

#include "probe/pools/pool_thread.h"
#include "util/clock.h"

namespace quenlar {

void TResultWriter::Start() {
  try {
    StartPoolThread([self = shared_from_this()] { self->Execute(); }, TPoolThreadPriority::Normal);
    std::lock_guard guard(mutex_);
    // running_ is set only after the thread was started; a job posted before that runs inline.
    running_ = true;
  } catch (const std::system_error&) {
    // Results are then written by the workers themselves, as they come.
  }
}

void TResultWriter::Post(std::function<void()> job) {
  {
    std::lock_guard guard(mutex_);
    if (running_) {
      jobs_.push_back(std::move(job));
      posted_.notify_all();
      return;
    }
  }
  // Runs on the caller's thread, outside the lock, whenever no writer thread is running, which
  // includes any time after Execute has ended.
  job();
}

void TResultWriter::Finish() {
  {
    std::lock_guard guard(mutex_);
    // With no running thread there is nothing to wait for, so Finish returns at once.
    if (!running_) return;
    finishing_ = true;
    posted_.notify_all();
  }
  ended_.Wait(TClock::TDuration::max());
}

void TResultWriter::Execute() {
  std::unique_lock lock(mutex_);
  for (;;) {
    WaitUntil(posted_, lock, TClock::TTimePoint::max(),
              [this] { return finishing_ || !jobs_.empty(); });
    if (jobs_.empty()) break;  // finishing, and nothing left
    std::function<void()> job = std::move(jobs_.front());
    jobs_.pop_front();
    // The lock is released while the job runs so that Post can queue more jobs meanwhile.
    lock.unlock();
    job();
    lock.lock();
  }
  // running_ is cleared under the lock before the signal, so a later Post runs its job inline
  // instead of queueing it for an ended thread.
  running_ = false;
  lock.unlock();
  ended_.Signal();
}

}  // namespace quenlar
