/*
 * Ends a pool's workers on a detached pool thread. Execute asks each worker to terminate while
 * holding the controller's hand-over lock. Unless the workers free themselves, it then waits on
 * the controller's worker-idle condition until every worker has ended or kWaitLimit passes. It
 * hands the controller the count of workers asked and whether the wait timed out, drops its worker
 * references and signals completion_, which WaitFor reads.
 */
#include "probe/pools/reaper_thread.h"

#include <mutex>

#include "probe/pools/net_info_thread.h"
#include "probe/pools/ni_control_thread.h"
#include "probe/pools/pool_thread.h"

namespace quenlar {

TReaperThread::TReaperThread(std::vector<std::shared_ptr<TNetInfoThread>> workers,
                             std::shared_ptr<TNIControlThread> controller,
                             bool workersFreeThemselves)
    : workers_(std::move(workers)),
      controller_(std::move(controller)),
      workersFreeThemselves_(workersFreeThemselves) {}

void TReaperThread::Start() {
  // The lambda holds a shared pointer to the reaper, which keeps it alive until Execute returns,
  // so Start needs an object owned by a shared_ptr.
  StartPoolThread([self = shared_from_this()] { self->Execute(); }, TPoolThreadPriority::Normal);
}

bool TReaperThread::WaitForWorkers() {
  std::unique_lock lock(controller_->HandOverLock());
  // The predicate holds once every worker reports Ended; an empty worker list meets it at once.
  return quenlar::WaitFor(controller_->WorkerIdle(), lock, kWaitLimit, [this] {
    for (const auto& worker : workers_) {
      if (!worker->Ended()) return false;
    }
    return true;
  });
}

void TReaperThread::Execute() {
  int count = 0;
  for (const auto& worker : workers_) {
    try {
      // Terminate runs under the same hand-over lock that WaitForWorkers holds while it checks
      // Ended.
      std::lock_guard guard(controller_->HandOverLock());
      worker->Terminate();
      // Only workers whose Terminate did not throw are counted.
      ++count;
    } catch (...) {
      // One worker that cannot be asked must not keep the others running.
    }
  }
  // When workers free themselves, WaitForWorkers is never called and timedOut is false.
  bool timedOut = !workersFreeThemselves_ && !WaitForWorkers();
  controller_->ReapComplete(count, timedOut);
  workers_.clear();
  completion_.Signal();
}

}  // namespace quenlar
