#include "probe/pools/pool_thread.h"

#include <sys/resource.h>
#include <unistd.h>

#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

namespace quenlar {

namespace {

struct TAliveCount {
  std::mutex mutex;
  std::condition_variable ended;
  std::size_t alive = 0;
};

TAliveCount& Alive() {
  // Never destroyed: a detached worker may end after the program's statics are gone.
  static auto* count = new TAliveCount;
  return *count;
}

void LowerThisThreadsPriority() {
  // Linux keeps a nice value per thread; one step below the others is what "below normal" is.
  // Failing to lower it changes nothing that matters.
  int current = getpriority(PRIO_PROCESS, static_cast<id_t>(gettid()));
  setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), current + 1);
}

}  // namespace

void StartPoolThread(std::function<void()> body, TPoolThreadPriority priority) {
  {
    std::lock_guard guard(Alive().mutex);
    ++Alive().alive;
  }
  try {
    std::thread thread([body = std::move(body), priority,
                        participant = std::optional<TClockParticipant>(std::in_place)]() mutable {
      if (priority == TPoolThreadPriority::BelowNormal) LowerThisThreadsPriority();
      body();
      // Everything the thread held goes before it counts as ended. It leaves the clock only
      // then: a test clock that saw it gone earlier could end a wait for it before it counted.
      body = nullptr;
      {
        std::lock_guard guard(Alive().mutex);
        --Alive().alive;
        Alive().ended.notify_all();
      }
      participant.reset();
    });
    thread.detach();
  } catch (...) {
    std::lock_guard guard(Alive().mutex);
    --Alive().alive;
    Alive().ended.notify_all();
    throw;
  }
}

std::size_t PoolThreadsAlive() {
  std::lock_guard guard(Alive().mutex);
  return Alive().alive;
}

bool WaitForPoolThreadsToEnd(TClock::TDuration timeout) {
  std::unique_lock lock(Alive().mutex);
  return WaitFor(Alive().ended, lock, timeout, [] { return Alive().alive == 0; });
}

}  // namespace quenlar
