/*
 * Supplies one process-wide clock: the real clock, or a clock installed through InstallClock.
 * CurrentClock hands out a shared_ptr, so a caller keeps its clock alive even if another one is
 * installed meanwhile. MonotonicNow, SleepFor and SleepUntil act through whichever clock is
 * current when they are called. TClockParticipant calls AddParticipant on the clock current at its
 * construction and RemoveParticipant on that same clock when destroyed, and TBlockingOutsideClock
 * does the reverse for its own scope.
 */
#include "util/clock.h"

#include <time.h>

#include <atomic>
#include <thread>
#include <utility>

namespace quenlar {

namespace {

class TRealClock final : public TClock {
 public:
  TDateTime Now() override {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    // Sub-millisecond nanoseconds are truncated, so 999999999 ns gives 999 ms.
    return DateTimeFromUnix(static_cast<std::int64_t>(now.tv_sec),
                            static_cast<int>(now.tv_nsec / 1000000));
  }
  TTimePoint Monotonic() override { return std::chrono::steady_clock::now(); }
  void SleepUntil(TTimePoint deadline) override { std::this_thread::sleep_until(deadline); }
  bool WaitUntil(std::condition_variable& cv, std::unique_lock<std::mutex>& lock,
                 TTimePoint deadline, const std::function<bool()>& ready) override {
    return cv.wait_until(lock, deadline, ready);
  }
};

// Never destroyed: threads may still read the time while the program exits.
const std::shared_ptr<TClock>& RealClock() {
  static const auto* real = new std::shared_ptr<TClock>(std::make_shared<TRealClock>());
  return *real;
}

// Reading the real clock takes no lock; only an installed clock is looked up under one.
std::atomic<bool> installed{false};
std::mutex installMutex;
std::shared_ptr<TClock>* installedClock = nullptr;

}  // namespace

std::shared_ptr<TClock> CurrentClock() {
  // The acquire load pairs with the release stores in InstallClock. While no clock is installed,
  // this path takes no lock.
  if (!installed.load(std::memory_order_acquire)) return RealClock();
  std::lock_guard<std::mutex> guard(installMutex);
  // The flag may be stale by now, so the pointer is checked again under the mutex.
  return installedClock != nullptr ? *installedClock : RealClock();
}

std::shared_ptr<TClock> InstallClock(std::shared_ptr<TClock> clock) {
  std::lock_guard<std::mutex> guard(installMutex);
  // The previous clock is returned so the caller can install it again later.
  std::shared_ptr<TClock> previous = installedClock != nullptr ? *installedClock : RealClock();
  // Installing null or the real clock itself frees the stored pointer and clears the flag, so
  // readers return to the lock-free path.
  if (clock == nullptr || clock == RealClock()) {
    delete installedClock;
    installedClock = nullptr;
    installed.store(false, std::memory_order_release);
  } else {
    if (installedClock == nullptr) installedClock = new std::shared_ptr<TClock>();
    *installedClock = std::move(clock);
    installed.store(true, std::memory_order_release);
  }
  return previous;
}

TClock::TTimePoint DeadlineAfter(TClock::TTimePoint start, TClock::TDuration duration) {
  if (duration <= TClock::TDuration::zero()) return start;
  // Saturates instead of overflowing: a start near max plus a long duration gives max, and a
  // non-positive duration gives start, so the sleep returns at once.
  if (start > TClock::TTimePoint::max() - duration) return TClock::TTimePoint::max();
  return start + duration;
}

TClock::TTimePoint MonotonicNow() {
  return CurrentClock()->Monotonic();
}

void SleepFor(TClock::TDuration duration) {
  auto clock = CurrentClock();
  clock->SleepUntil(DeadlineAfter(clock->Monotonic(), duration));
}

void SleepUntil(TClock::TTimePoint deadline) {
  CurrentClock()->SleepUntil(deadline);
}

TClockParticipant::TClockParticipant() : clock_(CurrentClock()) {
  clock_->AddParticipant();
}

TClockParticipant::~TClockParticipant() {
  if (clock_ != nullptr) clock_->RemoveParticipant();
}

TClockParticipant::TClockParticipant(TClockParticipant&& other) noexcept
    : clock_(std::move(other.clock_)) {
  // The moved-from participant holds null, so its destructor does not call RemoveParticipant a
  // second time.
  other.clock_ = nullptr;
}

TClockParticipant& TClockParticipant::operator=(TClockParticipant&& other) noexcept {
  if (this != &other) {
    // Drops this object's own registration before taking over the other one, so each clock keeps
    // one registration per live participant.
    if (clock_ != nullptr) clock_->RemoveParticipant();
    clock_ = std::move(other.clock_);
    other.clock_ = nullptr;
  }
  return *this;
}

TBlockingOutsideClock::TBlockingOutsideClock() : clock_(CurrentClock()) {
  clock_->RemoveParticipant();
}

TBlockingOutsideClock::~TBlockingOutsideClock() {
  clock_->AddParticipant();
}

}  // namespace quenlar
