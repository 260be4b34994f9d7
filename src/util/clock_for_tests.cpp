#include "util/clock_for_tests.h"

#include <algorithm>
#include <stdexcept>

namespace quenlar {

namespace {

// A condition waiter also wakes this often in real time, so that a notify lost to a race it
// cannot close (see Drive) costs a moment, never a hang.
constexpr auto kLostWakeupGuard = std::chrono::milliseconds(100);
// How long the driver waits for a waiter whose lock is held to report itself awake before it
// takes the holder for a thread that sleeps with that lock held.
constexpr auto kHeldLockGrace = std::chrono::milliseconds(100);

}  // namespace

struct TTestClock::TWaiter {
  TTimePoint deadline;
  // Set for a condition wait, null for a sleep.
  std::condition_variable* cv = nullptr;
  std::mutex* mutex = nullptr;
  const std::function<bool()>* ready = nullptr;
  bool blocked = false;
  bool fired = false;  // its deadline was reached
  int pins = 0;        // the driver uses cv, mutex or ready outside the clock's lock
};

TTestClock::TTestClock(TDateTime start)
    : start_(std::chrono::steady_clock::now()),
      monotonic_(start_),
      dateBase_(start),
      dateBaseMonotonic_(start_) {}

TTestClock::~TTestClock() {
  End();
}

TDateTime TTestClock::Now() {
  std::lock_guard<std::mutex> guard(mutex_);
  auto passed = std::chrono::duration<double, std::ratio<86400>>(monotonic_ - dateBaseMonotonic_);
  return dateBase_ + passed.count();
}

TClock::TTimePoint TTestClock::Monotonic() {
  std::lock_guard<std::mutex> guard(mutex_);
  return monotonic_;
}

void TTestClock::Set(TDateTime value) {
  std::lock_guard<std::mutex> guard(mutex_);
  dateBase_ = value;
  dateBaseMonotonic_ = monotonic_;
}

TClock::TDuration TTestClock::Elapsed() {
  std::lock_guard<std::mutex> guard(mutex_);
  return monotonic_ - start_;
}

bool TTestClock::AllBlocked() const {
  return participants_ > 0 && blocked_ >= participants_;
}

void TTestClock::CheckMayBlock(const TWaiter& waiter) const {
  if (!waiter.blocked && blocked_ >= participants_) {
    // More waiters than participants: one of them does not take part, and time would move
    // while a participant runs.
    throw std::logic_error("A thread that waits on the test clock must take part in it");
  }
}

void TTestClock::Block(TWaiter& waiter) {
  if (waiter.blocked) return;
  waiter.blocked = true;
  ++blocked_;
  ++epoch_;
  // Started with the first wait, so a fixed-time clock costs no thread.
  if (!driverThread_.joinable()) driverThread_ = std::thread([this] { Drive(); });
  if (AllBlocked()) driver_.notify_one();
}

void TTestClock::Unblock(TWaiter& waiter) {
  if (!waiter.blocked) return;
  waiter.blocked = false;
  --blocked_;
  ++epoch_;
}

void TTestClock::Remove(TWaiter& waiter) {
  Unblock(waiter);
  waiters_.erase(std::remove(waiters_.begin(), waiters_.end(), &waiter), waiters_.end());
}

void TTestClock::Withdraw(std::unique_lock<std::mutex>& lock, TWaiter& waiter) {
  Remove(waiter);
  // The record lives on the waiter's stack: the driver must be done with it.
  wake_.wait(lock, [&] { return waiter.pins == 0; });
}

void TTestClock::AddParticipant() {
  std::lock_guard<std::mutex> guard(mutex_);
  ++participants_;
  ++epoch_;
}

void TTestClock::RemoveParticipant() {
  std::lock_guard<std::mutex> guard(mutex_);
  --participants_;
  ++epoch_;
  if (AllBlocked()) driver_.notify_one();
}

void TTestClock::SleepUntil(TTimePoint deadline) {
  std::unique_lock<std::mutex> lock(mutex_);
  if (ended_ || monotonic_ >= deadline) return;
  TWaiter waiter;
  waiter.deadline = deadline;
  CheckMayBlock(waiter);
  Block(waiter);
  waiters_.push_back(&waiter);
  wake_.wait(lock, [&] { return waiter.fired || ended_; });
  Remove(waiter);
}

bool TTestClock::WaitUntil(std::condition_variable& cv, std::unique_lock<std::mutex>& lock,
                           TTimePoint deadline, const std::function<bool()>& ready) {
  TWaiter waiter;
  waiter.deadline = deadline;
  waiter.cv = &cv;
  waiter.mutex = lock.mutex();
  waiter.ready = &ready;
  // However the wait ends (a throwing predicate too), the record leaves the list.
  struct TListing {
    TTestClock& clock;
    TWaiter& waiter;
    bool listed = false;
    ~TListing() {
      if (!listed) return;
      std::unique_lock<std::mutex> own(clock.mutex_);
      clock.Withdraw(own, waiter);
    }
  } listing{*this, waiter};
  while (true) {
    const bool isReady = ready();
    std::unique_lock<std::mutex> own(mutex_);
    if (isReady || ended_ || monotonic_ >= deadline) return isReady;
    CheckMayBlock(waiter);
    Block(waiter);
    if (!listing.listed) {
      waiters_.push_back(&waiter);
      listing.listed = true;
    }
    own.unlock();
    // The caller's lock stays held from the check above until the wait releases it, so a
    // driver that holds that lock knows this thread is inside the wait.
    cv.wait_for(lock, kLostWakeupGuard);
    own.lock();
    Unblock(waiter);
  }
}

void TTestClock::NotifyConditions(std::unique_lock<std::mutex>& lock,
                                  const std::vector<TWaiter*>& waiters) {
  if (waiters.empty()) return;
  lock.unlock();
  for (TWaiter* waiter : waiters) {
    // Never block on a caller's lock: its holder may itself wait for time to move.
    std::unique_lock<std::mutex> user(*waiter->mutex, std::try_to_lock);
    waiter->cv->notify_all();
  }
  lock.lock();
  for (TWaiter* waiter : waiters) --waiter->pins;
  wake_.notify_all();
}

// The driver thread: whenever every participant waits, move time to the earliest deadline.
void TTestClock::Drive() {
  std::unique_lock<std::mutex> lock(mutex_);
  while (!ended_) {
    driver_.wait(lock, [&] { return ended_ || AllBlocked(); });
    if (ended_) break;
    const std::uint64_t epoch = epoch_;

    // A condition waiter may have been notified and not yet run: look at its predicate first.
    std::vector<TWaiter*> conditions;
    for (TWaiter* waiter : waiters_) {
      if (waiter->blocked && waiter->cv != nullptr) {
        ++waiter->pins;
        conditions.push_back(waiter);
      }
    }
    std::vector<TWaiter*> ready;
    bool lockHeld = false;
    lock.unlock();
    for (TWaiter* waiter : conditions) {
      std::unique_lock<std::mutex> user(*waiter->mutex, std::try_to_lock);
      if (!user.owns_lock()) {
        lockHeld = true;
        continue;
      }
      bool isReady = true;  // a predicate that throws is left for its own thread to raise
      try {
        isReady = (*waiter->ready)();
      } catch (...) {
      }
      if (isReady) {
        ready.push_back(waiter);
        waiter->cv->notify_all();
      }
    }
    lock.lock();
    for (TWaiter* waiter : conditions) --waiter->pins;
    wake_.notify_all();
    for (TWaiter* waiter : ready) Unblock(*waiter);
    if (!ready.empty() || epoch_ != epoch) continue;
    // The lock's holder is either the waiter itself, just woken and about to report so, or a
    // thread that waits on the clock while holding it, in which case time must move.
    if (lockHeld &&
        driver_.wait_for(lock, kHeldLockGrace, [&] { return ended_ || epoch_ != epoch; })) {
      continue;
    }

    TTimePoint earliest = TTimePoint::max();
    for (TWaiter* waiter : waiters_) {
      if (waiter->blocked) earliest = std::min(earliest, waiter->deadline);
    }
    monotonic_ = std::max(monotonic_, earliest);
    std::vector<TWaiter*> fired;
    for (TWaiter* waiter : waiters_) {
      if (!waiter->blocked || waiter->deadline > monotonic_) continue;
      waiter->fired = true;
      Unblock(*waiter);
      if (waiter->cv != nullptr) {
        ++waiter->pins;
        fired.push_back(waiter);
      }
    }
    wake_.notify_all();
    NotifyConditions(lock, fired);
  }
}

void TTestClock::End() {
  std::unique_lock<std::mutex> lock(mutex_);
  if (!ended_) {
    ended_ = true;
    driver_.notify_all();
    wake_.notify_all();
    std::vector<TWaiter*> conditions;
    for (TWaiter* waiter : waiters_) {
      if (waiter->cv != nullptr) {
        ++waiter->pins;
        conditions.push_back(waiter);
      }
    }
    NotifyConditions(lock, conditions);
  }
  lock.unlock();
  if (driverThread_.joinable() && driverThread_.get_id() != std::this_thread::get_id()) {
    driverThread_.join();
  }
}

TTestClockScope::TTestClockScope() : TTestClockScope(quenlar::Now()) {}

TTestClockScope::TTestClockScope(TDateTime start) : clock_(std::make_shared<TTestClock>(start)) {
  clock_->AddParticipant();
  previous_ = InstallClock(clock_);
}

TTestClockScope::~TTestClockScope() {
  InstallClock(previous_);
  clock_->End();
}

}  // namespace quenlar
