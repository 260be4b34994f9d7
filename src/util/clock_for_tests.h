#pragma once
// A virtual clock for tests and benchmarks. Time stands still while any participating thread
// runs; when every participating thread waits on the clock (a sleep or a condition wait), time
// jumps to the earliest deadline and the waits that end there wake. A 30-second delay or a
// 100 ms poll thus runs the product's own code in microseconds, and what a test observes
// depends on virtual time alone, never on how fast the machine is.
//
// Taking part: the thread that installs the clock (TTestClockScope) takes part; every other
// thread that waits on the clock, or whose work others wait for, must hold a TClockParticipant
// (util/clock.h) created before the thread starts. A participating thread that blocks outside
// the clock (joining a thread) holds a TBlockingOutsideClock meanwhile, or time cannot move.
//
// Condition waits: a notify wakes the waiter at once, without moving time. Before moving time the
// clock checks each condition waiter's predicate under its lock, so a waiter notified but not yet
// running is never skipped over. A predicate must only read state guarded by its lock.
//
// Thread-safety: every member may be called from any thread.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "util/clock.h"

namespace quenlar {

class TTestClock final : public TClock {
 public:
  explicit TTestClock(TDateTime start);
  ~TTestClock() override;
  TTestClock(const TTestClock&) = delete;
  TTestClock& operator=(const TTestClock&) = delete;

  TDateTime Now() override;
  TTimePoint Monotonic() override;
  void SleepUntil(TTimePoint deadline) override;
  bool WaitUntil(std::condition_variable& cv, std::unique_lock<std::mutex>& lock,
                 TTimePoint deadline, const std::function<bool()>& ready) override;
  void AddParticipant() override;
  void RemoveParticipant() override;

  // Sets the date-time from here on (fixed-time tests); monotonic time is not moved.
  void Set(TDateTime value);
  // Virtual time passed since the clock was made.
  TDuration Elapsed();
  // Ends the clock: every wait in progress or to come returns at once as timed out.
  void End();

 private:
  struct TWaiter;
  bool AllBlocked() const;
  void CheckMayBlock(const TWaiter& waiter) const;
  void Block(TWaiter& waiter);
  void Unblock(TWaiter& waiter);
  void Remove(TWaiter& waiter);
  void Withdraw(std::unique_lock<std::mutex>& lock, TWaiter& waiter);
  void Drive();
  void NotifyConditions(std::unique_lock<std::mutex>& lock, const std::vector<TWaiter*>& waiters);

  std::mutex mutex_;
  std::condition_variable wake_;  // sleepers, and waiters whose record is still in use
  std::condition_variable driver_;
  TTimePoint start_;
  TTimePoint monotonic_;
  TDateTime dateBase_;
  TTimePoint dateBaseMonotonic_;
  std::vector<TWaiter*> waiters_;
  int participants_ = 0;
  int blocked_ = 0;
  std::uint64_t epoch_ = 0;  // changes whenever a thread blocks, wakes, joins or leaves
  bool ended_ = false;
  std::thread driverThread_;
};

// Installs a test clock for the life of the object (the installing thread takes part) and
// restores the clock it replaced afterwards. Without a start the clock starts at the date-time
// the replaced clock shows.
class TTestClockScope {
 public:
  TTestClockScope();
  explicit TTestClockScope(TDateTime start);
  ~TTestClockScope();
  TTestClockScope(const TTestClockScope&) = delete;
  TTestClockScope& operator=(const TTestClockScope&) = delete;

  TTestClock& Clock() { return *clock_; }
  void Set(TDateTime value) { clock_->Set(value); }
  TDateTime Now() { return clock_->Now(); }
  TClock::TDuration Elapsed() { return clock_->Elapsed(); }

 private:
  std::shared_ptr<TTestClock> clock_;
  std::shared_ptr<TClock> previous_;
};

}  // namespace quenlar
