#pragma once
// The one clock every part of the system reads time from: the local date-time, a monotonic
// time, sleeping, and waiting on a condition with a deadline. The real clock asks the system; a
// test installs a virtual clock (util/clock_for_tests.h) so that long delays and time-outs run
// through the same code in milliseconds.
//
// Thread-safety: every function here may be called from any thread at any time. The installed
// clock is swapped atomically; a call that has started keeps the clock it started with.
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

#include "util/date_time.h"

namespace quenlar {

class TClock {
 public:
  using TTimePoint = std::chrono::steady_clock::time_point;
  using TDuration = std::chrono::steady_clock::duration;

  virtual ~TClock() = default;

  // Days since 1899-12-30, local time.
  virtual TDateTime Now() = 0;
  // Never goes backwards; only differences between two readings mean anything.
  virtual TTimePoint Monotonic() = 0;
  virtual void SleepUntil(TTimePoint deadline) = 0;
  // Waits on `cv` with `lock` held on entry and on return until `ready()` holds or the deadline
  // passes; returns the last value of `ready()`. `ready` is called with the lock held, possibly
  // from another thread of a test clock, so it must only read state guarded by that lock.
  virtual bool WaitUntil(std::condition_variable& cv, std::unique_lock<std::mutex>& lock,
                         TTimePoint deadline, const std::function<bool()>& ready) = 0;

  // A test clock counts the threads that take part so that it knows when all of them wait;
  // the real clock ignores these. Use TClockParticipant and TBlockingOutsideClock rather.
  virtual void AddParticipant() {}
  virtual void RemoveParticipant() {}
};

// The installed clock (the real one unless a test installed another).
std::shared_ptr<TClock> CurrentClock();
// Installs `clock` (nullptr: the real clock) and returns the clock it replaces.
std::shared_ptr<TClock> InstallClock(std::shared_ptr<TClock> clock);

// `start` + `duration`, held at the largest time point instead of overflowing.
TClock::TTimePoint DeadlineAfter(TClock::TTimePoint start, TClock::TDuration duration);

TClock::TTimePoint MonotonicNow();
void SleepFor(TClock::TDuration duration);
void SleepUntil(TClock::TTimePoint deadline);

// A bounded wait for a state: ends as soon as `ready()` holds (after a notify of `cv`), or when
// the time-out is over; returns `ready()`. This is the form every "sleep and look again" takes.
template <class TReady>
bool WaitUntil(std::condition_variable& cv, std::unique_lock<std::mutex>& lock,
               TClock::TTimePoint deadline, TReady ready) {
  return CurrentClock()->WaitUntil(cv, lock, deadline, std::function<bool()>(std::move(ready)));
}

template <class TReady>
bool WaitFor(std::condition_variable& cv, std::unique_lock<std::mutex>& lock,
             TClock::TDuration timeout, TReady ready) {
  auto clock = CurrentClock();
  return clock->WaitUntil(cv, lock, DeadlineAfter(clock->Monotonic(), timeout),
                          std::function<bool()>(std::move(ready)));
}

// Registers one thread that takes part in the installed clock's time, for the life of the
// object. Create it before starting the thread and move it into the thread's function, so the
// clock never sees all threads waiting while the new one is still starting. With the real
// clock it does nothing, so worker pools may always register their threads.
class TClockParticipant {
 public:
  TClockParticipant();
  ~TClockParticipant();
  TClockParticipant(TClockParticipant&& other) noexcept;
  TClockParticipant& operator=(TClockParticipant&& other) noexcept;
  TClockParticipant(const TClockParticipant&) = delete;
  TClockParticipant& operator=(const TClockParticipant&) = delete;

 private:
  std::shared_ptr<TClock> clock_;
};

// A participating thread that blocks on something the clock cannot see (joining a thread,
// reading a real socket) stands aside meanwhile, so the others' time can move on.
class TBlockingOutsideClock {
 public:
  TBlockingOutsideClock();
  ~TBlockingOutsideClock();
  TBlockingOutsideClock(const TBlockingOutsideClock&) = delete;
  TBlockingOutsideClock& operator=(const TBlockingOutsideClock&) = delete;

 private:
  std::shared_ptr<TClock> clock_;
};

}  // namespace quenlar
