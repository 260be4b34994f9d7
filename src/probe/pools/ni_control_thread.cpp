/*
 * Drives a detail pool on its own thread. Execute starts the writer, creates at most one worker
 * per computer, hands out the list, waits for busy workers, has the reaper end them, drains the
 * writer and signals completion, in that order. Controller and workers share handOver_ and
 * workerIdle_. Workers change their idle state under the lock and notify, and the controller's
 * waits also poll. Results go through PostResult, which counts them and calls the probe under Lock
 * on the writer thread. Log lines go through RelayLog under the shared gate, and Detach takes both
 * exclusively.
 */
#include "probe/pools/ni_control_thread.h"

#include <algorithm>
#include <system_error>

#include "platform/netapi/local_server.h"
#include "probe/pools/net_info_thread.h"
#include "probe/pools/pool_thread.h"
#include "probe/pools/reaper_thread.h"
#include "util/string_utils.h"

namespace quenlar {

namespace {
constexpr const char* kExecute = "TNIControlThread.Execute";
constexpr const char* kCreateThreads = "TNIControlThread.CreateThreads";
constexpr const char* kWaitForAllSuspended = "TNIControlThread.WaitForAllSuspended";
// The waits wake on a worker's notify or at these intervals, whichever comes first.
constexpr auto kDispatchPoll = std::chrono::milliseconds(100);
constexpr auto kFinalWaitPoll = std::chrono::milliseconds(500);

// Idle: waiting for a computer. A worker that ended can take none and keeps no one waiting.
bool Idle(const TNetInfoThread& worker) {
  return worker.Suspended() && !worker.Terminated();
}
bool Busy(const TNetInfoThread& worker) {
  // A worker between computers has suspended_ false, but so does one that has ended; ended_ keeps
  // the latter from counting as busy.
  return !worker.Suspended() && !worker.Ended();
}
}  // namespace

TNIControlThread::TNIControlThread(const TStringList& computers, const TDetailPoolOptions& options,
                                   TDetailPoolCallbacks callbacks)
    : options_(options),
      callbacks_(std::move(callbacks)),
      Total_(static_cast<int>(computers.Count())),
      ThreadCount(options.MaxThreads) {
  // The pool keeps its own copy: a pass that outlives its wait must not see the next pass
  // refill the probe's list.
  WorkList.Assign(computers);
}

void TNIControlThread::Start() {
  // The check that applies depends on the system the workers run on, the same for all of them.
  serviceManagerCheck_ = LocalServerInfo101().versionMajor >= 6;
  StartPoolThread([self = shared_from_this()] { self->Execute(); }, TPoolThreadPriority::Normal);
}

void TNIControlThread::Terminate() {
  std::lock_guard guard(handOver_);
  // Set under handOver_ so that the predicates of Dispatch and WaitForAllSuspended see it as soon
  // as the notify wakes them.
  terminated_ = true;
  workerIdle_.notify_all();
}

void TNIControlThread::Detach() {
  // Taking Lock first waits out any result being delivered, and the exclusive gate waits out any
  // log line in progress; after both, detached_ stops each path.
  std::lock_guard guard(Lock);
  std::unique_lock gate(relayGate_);
  detached_ = true;
}

void TNIControlThread::RelayLog(const std::string& Msg, int Level, const std::string& ProcName,
                                const std::string& ComputerName) {
  try {
    // Checked before the gate, so every line after Terminate is dropped, including the workers'
    // ENDED lines and the reaper's lines.
    if (terminated_) return;
    std::shared_lock gate(relayGate_);
    if (detached_ || !callbacks_.Log) return;
    callbacks_.Log(Msg, Level, ProcName, ComputerName);
  } catch (...) {
    // A failing log target must not end a worker.
  }
}

void TNIControlThread::PostResult(const std::string& computer,
                                  std::function<void(int Percent)> deliver) {
  // The task keeps the controller alive until the writer runs it, which may be after Execute has
  // moved on.
  writer_->Post([self = shared_from_this(), computer, deliver = std::move(deliver)] {
    std::lock_guard guard(self->Lock);
    if (self->detached_) return;
    ++self->Done;
    // Only delivered results are counted; for example, with Total_ 3 the deliveries report 33, 66
    // and 100. Total_ 0 reports 100.
    self->Percent = self->Total_ == 0 ? 100 : self->Done * 100 / self->Total_;
    try {
      deliver(self->Percent);
    } catch (const std::exception& error) {
      // This runs while Lock is held, which is why Lock is recursive.
      self->RelayLog("Exception : " + std::string(error.what()), log_level::kDebug,
                     "TNetInfoThread.eFail", computer);
    }
  });
}

void TNIControlThread::RelaySuccess(const TMachineInfoRec_QS2& record,
                                    const TPingResults& results) {
  // The handler, record and results are copied into the task, so delivery does not depend on the
  // worker's later state.
  PostResult(record.ComputerName, [onSuccess = callbacks_.OnSuccess, record, results](int percent) {
    if (onSuccess) onSuccess(record, percent, results);
  });
}

void TNIControlThread::RelayFail(const std::string& computer, bool pingSucceeded,
                                 const TPingResults& results, const std::string& failureText) {
  PostResult(computer, [onFail = callbacks_.OnFail, computer, pingSucceeded, results,
                        failureText](int percent) {
    if (onFail) onFail(computer, pingSucceeded, results, failureText, percent);
  });
}

void TNIControlThread::ReapComplete(int, bool) {
  // Nothing to report: the controller is terminated by now, so its relay is silent.
}

void TNIControlThread::CreateThreads() {
  RelayLog("Creating " + IntToStr(ThreadCount) + " threads.", log_level::kDebug, kCreateThreads,
           "");
  for (int n = 1; n <= ThreadCount; ++n) {
    RelayLog("Creating Thread : " + IntToStr(n), log_level::kDebug, kCreateThreads, "");
    // Each worker is owned by a shared_ptr before Start, which needs shared_from_this, and its
    // number prefixes its log lines.
    auto worker = std::make_shared<TNetInfoThread>(n, shared_from_this());
    try {
      // A worker is kept only once its thread is running; when threads run out, the earlier
      // workers carry the whole list.
      worker->Start();
    } catch (const std::system_error&) {
      // The system gives no more threads: the pool works with those it has.
      break;
    }
    Workers.push_back(std::move(worker));
  }
  RelayLog("Create threads - COMPLETE. " + IntToStr(static_cast<std::int64_t>(Workers.size())) +
               " threads created.",
           log_level::kDebug, kCreateThreads, "");
}

void TNIControlThread::Dispatch() {
  for (const std::string& computer : WorkList) {
    // The lock is taken per computer and released between them, so workers can go idle while the
    // list is walked.
    std::unique_lock lock(handOver_);
    while (!terminated_) {
      // The first idle worker in creation order takes the computer.
      auto idle = std::find_if(Workers.begin(), Workers.end(),
                               [](const auto& worker) { return Idle(*worker); });
      if (idle != Workers.end()) {
        (*idle)->Resume(computer);
        break;
      }
      quenlar::WaitFor(workerIdle_, lock, kDispatchPoll, [this] {
        return terminated_ || std::any_of(Workers.begin(), Workers.end(),
                                          [](const auto& worker) { return Idle(*worker); });
      });
    }
    // When terminated, the remaining computers are never handed out and get no result.
    if (terminated_) return;
  }
}

void TNIControlThread::WaitForAllSuspended(std::uint32_t timeout) {
  auto start = MonotonicNow();
  if (Workers.empty()) return;
  RelayLog("WAITING", log_level::kDebug, kWaitForAllSuspended, "");
  auto anyBusy = [this] {
    return std::any_of(Workers.begin(), Workers.end(),
                       [](const auto& worker) { return Busy(*worker); });
  };
  std::vector<std::string> stillBusy;
  {
    std::unique_lock lock(handOver_);
    // The loop ends when no worker is busy, when the pool is terminated, or after the time-out.
    while (anyBusy() && !terminated_) {
      quenlar::WaitFor(workerIdle_, lock, kFinalWaitPoll,
                       [&] { return terminated_ || !anyBusy(); });
      if (!anyBusy()) break;
      // For example, with a time-out of 30000 the loop checks about every 500 ms and gives up once
      // more than 30 s have passed since the start.
      if (MonotonicNow() - start > std::chrono::milliseconds(timeout)) {
        for (const auto& worker : Workers) {
          // The computers are read while the lock is still held, because Computer() is guarded by
          // it.
          if (Busy(*worker)) stillBusy.push_back(worker->Computer());
        }
        break;
      }
    }
  }
  // Logged outside the hand-over lock: the relay takes the pool's Lock.
  if (!stillBusy.empty()) {
    RelayLog("Timeout Expired : " + IntToStr(static_cast<std::int64_t>(timeout)) + "ms",
             log_level::kDebug, kWaitForAllSuspended, "");
    for (const std::string& computer : stillBusy) {
      RelayLog("Timeout waitng for thread.", log_level::kInfo, kWaitForAllSuspended, computer);
    }
  }
  // The time measured includes any timed-out stretch.
  auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(MonotonicNow() - start);
  RelayLog("WAITED : " + IntToStr(static_cast<std::int64_t>(waited.count())) + "ms",
           log_level::kDebug, kWaitForAllSuspended, "");
}

void TNIControlThread::FreeThreads() {
  std::vector<std::shared_ptr<TNetInfoThread>> workers;
  // Swapping empties Workers, so only one call can hand the list to the reaper.
  workers.swap(Workers);
  if (workers.empty()) return;
  auto reaper = std::make_shared<TReaperThread>(workers, shared_from_this(), true);
  try {
    reaper->Start();
    // Waits at most the probe time-out for the reaper to finish.
    reaper->WaitFor(std::chrono::milliseconds(options_.ProbeTimeOut));
  } catch (const std::system_error&) {
    // No thread for the reaper: end the workers from here.
    std::lock_guard guard(handOver_);
    // Idle workers wake and end; a busy one ends after its current computer without reporting it.
    for (const auto& worker : workers) worker->Terminate();
  }
}

void TNIControlThread::Complete() {
  {
    std::lock_guard guard(Lock);
    // Runs under Lock, so it cannot overlap a result delivery or Detach.
    if (!detached_ && callbacks_.OnComplete) {
      try {
        callbacks_.OnComplete();
      } catch (...) {
        // Nothing is relayed any more; the probe's handler reports for itself.
      }
    }
  }
  // Waiters are released only after the completion handler has returned.
  completion_.Signal();
}

void TNIControlThread::Execute() {
  writer_->Start();
  try {
    RelayLog("STARTED", log_level::kDebug, kExecute, "");
    // For example, MaxThreads 10 with 3 computers makes 3 workers.
    ThreadCount = std::min(ThreadCount, static_cast<int>(WorkList.Count()));
    CreateThreads();
    if (!Workers.empty()) Dispatch();
  } catch (...) {
    // Whatever ended the dispatch, the workers are still waited for and ended.
  }
  // A terminated pool skips the wait for busy workers.
  if (!terminated_) WaitForAllSuspended(options_.ProbeTimeOut);
  // Terminate comes before FreeThreads, so the reaper's and workers' final lines are not relayed.
  Terminate();
  FreeThreads();
  // Every result handed over before the end is stored before completion is reported.
  writer_->Finish();
  // Completion comes after the writer has finished, so it follows the last result.
  Complete();
}

std::shared_ptr<TNIControlThread> StartDetailPool(const TStringList& computers,
                                                  const TDetailPoolOptions& options,
                                                  TDetailPoolCallbacks callbacks) {
  // An empty list starts no pool and returns null, which the caller has to handle.
  if (computers.Empty()) {
    if (callbacks.Log) {
      try {
        callbacks.Log("There are no computers to collect information from.", log_level::kError,
                      "StartThreads", "");
      } catch (...) {
      }
    }
    return nullptr;
  }
  auto controller = std::make_shared<TNIControlThread>(computers, options, std::move(callbacks));
  controller->Start();
  return controller;
}

}  // namespace quenlar
