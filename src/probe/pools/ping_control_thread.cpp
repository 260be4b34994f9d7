/*
 * Runs the ping pool's controller thread: Execute walks its copy of the list and starts one
 * TPingThread per computer while fewer than limit_ echoes are active. It then waits for Active to
 * reach zero and reports completion. Execute raises Active before each start, and WorkerDone
 * lowers it, both under Lock, and changed_ carries each change to the waiting loop. WorkerDone
 * also runs each reply's callbacks under Lock, one at a time.
 */
#include "probe/pools/ping_control_thread.h"

#include <algorithm>
#include <system_error>

#include "discovery/ping_pool_echo.h"
#include "probe/pools/ping_thread.h"
#include "probe/pools/pool_thread.h"

namespace quenlar {

namespace {
constexpr auto kSlotPoll = std::chrono::milliseconds(10);
constexpr auto kDrainPoll = std::chrono::milliseconds(100);
}  // namespace

TPingControlThread::TPingControlThread(const TStringList& computers, std::uint32_t PingTimeOutMS,
                                       int MaxThreads, TPingPoolCallbacks callbacks, TPingEcho echo)
    : timeoutMS_(PingTimeOutMS),
      limit_(std::max(1, MaxThreads)),
      callbacks_(std::move(callbacks)),
      echo_(echo ? std::move(echo) : TPingEcho(PingPoolEcho)),
      Total(static_cast<int>(computers.Count())) {
  computers_.Assign(computers);
}

void TPingControlThread::Start() {
  StartPoolThread([self = shared_from_this()] { self->Execute(); }, TPoolThreadPriority::Normal);
}

void TPingControlThread::Terminate() {
  std::lock_guard guard(Lock);
  terminated_ = true;
  changed_.notify_all();
}

void TPingControlThread::Detach() {
  std::lock_guard guard(Lock);
  detached_ = true;
}

void TPingControlThread::WorkerDone(const std::string& host, const TICMPReply& reply) {
  std::lock_guard guard(Lock);
  --Active;
  ++Done;
  int Percent = Total == 0 ? 100 : Done * 100 / Total;
  // The notify comes before the detached check, so draining still ends after Detach.
  changed_.notify_all();
  if (detached_) return;
  try {
    if (reply.Success) {
      // A successful reply gets OnSuccess and a failed one gets OnFail with its status; both get
      // OnReply.
      if (callbacks_.OnSuccess) callbacks_.OnSuccess(host);
    } else if (callbacks_.OnFail) {
      callbacks_.OnFail(host, reply.Status, Percent);
    }
    if (callbacks_.OnReply) callbacks_.OnReply(host, Percent, reply);
  } catch (...) {
    // A failing handler must not end the pool; the handlers report their own failures.
  }
}

bool TPingControlThread::StartWorker(const std::string& host) {
  TPingThread worker(host, shared_from_this());
  try {
    worker.Start();
    return true;
  } catch (const std::system_error&) {
    return false;
  }
}

void TPingControlThread::Execute() {
  // For example, MaxThreads 8 with 3 computers allows 3 at once; with none, the limit is 1 and the
  // loop never runs.
  limit_ = std::min(limit_, std::max(1, Total));
  std::size_t i = 0;
  while (i < computers_.Count()) {
    std::unique_lock lock(Lock);
    if (terminated_) break;
    if (Active < limit_) {
      // The slot is reserved before unlocking, so a fast worker's decrement in WorkerDone cannot
      // come before this increment.
      ++Active;
      lock.unlock();
      if (StartWorker(computers_[i])) {
        // The index moves on only after a start succeeds; a failed start retries the same computer
        // once a slot frees.
        ++i;
        continue;
      }
      lock.lock();
      --Active;
      if (Active == 0) {
        // No thread to be had and none running that would free one: echo from here.
        ++Active;
        lock.unlock();
        // Runs the echo here; WorkerDone lowers Active back to zero.
        TPingThread(computers_[i], shared_from_this()).Execute();
        ++i;
        continue;
      }
    }
    quenlar::WaitFor(changed_, lock, kSlotPoll, [this] { return terminated_ || Active < limit_; });
  }
  {
    std::unique_lock lock(Lock);
    // Outstanding echoes are drained even after Terminate, since each one still reports.
    while (Active > 0) {
      quenlar::WaitFor(changed_, lock, kDrainPoll, [this] { return Active == 0; });
    }
    if (!detached_ && callbacks_.OnComplete) {
      try {
        callbacks_.OnComplete();
      } catch (...) {
      }
    }
  }
  // Signalled after OnComplete has returned and Lock is released.
  completion_.Signal();
}

std::shared_ptr<TPingControlThread> StartPingPool(const TStringList& computers,
                                                  std::uint32_t PingTimeOutMS, int MaxThreads,
                                                  TPingPoolCallbacks callbacks, TPingEcho echo) {
  auto controller = std::make_shared<TPingControlThread>(computers, PingTimeOutMS, MaxThreads,
                                                         std::move(callbacks), std::move(echo));
  controller->Start();
  return controller;
}

}  // namespace quenlar
