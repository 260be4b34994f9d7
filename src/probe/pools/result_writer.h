#pragma once
// Runs a pool's results, one after the other in the order they came, on a thread of its own,
// so that a worker hands its result over and goes on to its next computer while the stores
// are written.
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

#include "probe/pools/pool_completion.h"

namespace quenlar {

class TResultWriter : public std::enable_shared_from_this<TResultWriter> {
 public:
  // Starts the thread; without one, Post runs each job on the caller's thread.
  void Start();
  void Post(std::function<void()> job);
  // Runs what is still queued, then ends the thread and waits for it.
  void Finish();

 private:
  void Execute();

  std::mutex mutex_;
  std::condition_variable posted_;
  std::deque<std::function<void()>> jobs_;
  bool finishing_ = false;
  bool running_ = false;
  TPoolCompletion ended_;
};

}  // namespace quenlar
