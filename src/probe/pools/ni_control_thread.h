#pragma once
// The detail pool's controller: makes its workers, hands each computer of its own copy of the
// list to the first idle worker, waits for the busy ones up to the probe time-out, has the
// reaper end them and reports completion. Results reach the probe in the order the workers
// reported them, under the controller's Lock and on a writer thread of the pool, so that a
// worker does not wait for the stores; completion comes after the last result. Relayed log
// lines may come beside them. After Detach nothing reaches the probe.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <vector>

#include "probe/pools/detail_pool.h"
#include "probe/pools/pool_completion.h"
#include "probe/pools/result_writer.h"
#include "util/string_list.h"

namespace quenlar {

class TNetInfoThread;

class TNIControlThread : public std::enable_shared_from_this<TNIControlThread> {
 public:
  TNIControlThread(const TStringList& computers, const TDetailPoolOptions& options,
                   TDetailPoolCallbacks callbacks);

  void Start();
  // The pool's end as the probe waits for it.
  TPoolWaitResult WaitFor(TClock::TDuration limit) { return completion_.Wait(limit); }
  bool Finished() { return completion_.Signalled(); }
  // Stops handing out computers and skips the wait for busy workers.
  void Terminate();
  // No call into the probe after this returns; one in progress is waited for.
  void Detach();

  // For the workers.
  std::mutex& HandOverLock() { return handOver_; }
  std::condition_variable& WorkerIdle() { return workerIdle_; }
  const TDetailPoolOptions& Options() const { return options_; }
  const TAddressFilter& CheckIPFilter() const { return callbacks_.CheckIPFilter; }
  bool UsesServiceManagerCheck() const { return serviceManagerCheck_; }
  void RelayLog(const std::string& Msg, int Level, const std::string& ProcName,
                const std::string& ComputerName);
  void RelaySuccess(const TMachineInfoRec_QS2& record, const TPingResults& results);
  void RelayFail(const std::string& computer, bool pingSucceeded, const TPingResults& results,
                 const std::string& failureText);
  // The reaper's report: how many workers it handled, and whether waiting for them ran out.
  void ReapComplete(int count, bool timedOut);

 private:
  void Execute();
  void CreateThreads();
  void Dispatch();
  void WaitForAllSuspended(std::uint32_t timeout);
  void FreeThreads();
  void Complete();
  // Hands a result to the writer: counted and delivered in order, under Lock, unless detached.
  void PostResult(const std::string& computer, std::function<void(int Percent)> deliver);

  TStringList WorkList;
  const TDetailPoolOptions options_;
  const TDetailPoolCallbacks callbacks_;
  const int Total_;
  int Done = 0;
  int Percent = 0;
  int ThreadCount;
  bool serviceManagerCheck_ = false;
  std::vector<std::shared_ptr<TNetInfoThread>> Workers;

  // Serialises the calls into the probe; re-entered when a callback's failure is logged.
  std::recursive_mutex Lock;
  // Relayed log lines pass through this gate instead of Lock: the probe's log call keeps lines
  // whole itself, and workers must not queue behind a result being stored to say a line.
  std::shared_mutex relayGate_;
  bool detached_ = false;  // changed under Lock and the gate

  // Guards the workers' idle state and the computers handed to them.
  std::mutex handOver_;
  std::condition_variable workerIdle_;
  std::atomic<bool> terminated_{false};

  // Stores the results in order while the workers go on.
  std::shared_ptr<TResultWriter> writer_ = std::make_shared<TResultWriter>();
  TPoolCompletion completion_;
};

// Starts a detail pool over `computers` (copied). An empty list starts nothing: it logs "There
// are no computers to collect information from." through the relay and returns none.
std::shared_ptr<TNIControlThread> StartDetailPool(const TStringList& computers,
                                                  const TDetailPoolOptions& options,
                                                  TDetailPoolCallbacks callbacks);

}  // namespace quenlar
