#pragma once
// Ends the workers of a detail pool: asks each to terminate and wakes it, so that an idle one
// leaves its wait. Workers that free themselves are not waited for; otherwise the reaper waits
// for them up to its limit.
#include <chrono>
#include <memory>
#include <vector>

#include "probe/pools/pool_completion.h"

namespace quenlar {

class TNetInfoThread;
class TNIControlThread;

class TReaperThread : public std::enable_shared_from_this<TReaperThread> {
 public:
  static constexpr std::chrono::milliseconds kWaitLimit{10000};

  TReaperThread(std::vector<std::shared_ptr<TNetInfoThread>> workers,
                std::shared_ptr<TNIControlThread> controller, bool workersFreeThemselves);

  void Start();
  TPoolWaitResult WaitFor(TClock::TDuration limit) { return completion_.Wait(limit); }

 private:
  void Execute();
  bool WaitForWorkers();

  std::vector<std::shared_ptr<TNetInfoThread>> workers_;
  std::shared_ptr<TNIControlThread> controller_;
  const bool workersFreeThemselves_;
  TPoolCompletion completion_;
};

}  // namespace quenlar
