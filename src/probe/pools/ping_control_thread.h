#pragma once
// The ping pool: one short-lived worker per computer, at most `MaxThreads` echoes outstanding at
// a time. Every callback runs under the pool's lock, one at a time; after Detach none does. The
// pool's counters are its own, so pools never share state.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "discovery/ping_results.h"
#include "probe/pools/pool_completion.h"
#include "util/string_list.h"

namespace quenlar {

struct TPingPoolCallbacks {
  std::function<void(const std::string& host, int Percent, const TICMPReply& reply)> OnReply;
  std::function<void()> OnComplete;
  std::function<void(const std::string& host, const std::string& status, int Percent)> OnFail;
  std::function<void(const std::string& host)> OnSuccess;
};

// The echo a ping worker sends: PingPoolEcho unless a caller provides its own.
using TPingEcho = std::function<TICMPReply(const std::string& host, std::uint32_t timeoutMS)>;

class TPingControlThread : public std::enable_shared_from_this<TPingControlThread> {
 public:
  TPingControlThread(const TStringList& computers, std::uint32_t PingTimeOutMS, int MaxThreads,
                     TPingPoolCallbacks callbacks, TPingEcho echo);

  void Start();
  TPoolWaitResult WaitFor(TClock::TDuration limit) { return completion_.Wait(limit); }
  bool Finished() { return completion_.Signalled(); }
  // Starts no further echoes; those outstanding still end and report.
  void Terminate();
  // No callback after this returns; one in progress is waited for.
  void Detach();

  // The worker's report of its echo.
  void WorkerDone(const std::string& host, const TICMPReply& reply);
  const TPingEcho& Echo() const { return echo_; }
  std::uint32_t TimeoutMS() const { return timeoutMS_; }

 private:
  void Execute();
  bool StartWorker(const std::string& host);

  TStringList computers_;
  const std::uint32_t timeoutMS_;
  int limit_;
  const TPingPoolCallbacks callbacks_;
  const TPingEcho echo_;

  // Guards the counters and serialises the callbacks.
  std::mutex Lock;
  std::condition_variable changed_;
  int Active = 0;
  int Done = 0;
  const int Total;
  bool terminated_ = false;
  bool detached_ = false;

  TPoolCompletion completion_;
};

// Starts a ping pool over `computers` (copied).
std::shared_ptr<TPingControlThread> StartPingPool(const TStringList& computers,
                                                  std::uint32_t PingTimeOutMS, int MaxThreads,
                                                  TPingPoolCallbacks callbacks,
                                                  TPingEcho echo = nullptr);

}  // namespace quenlar
