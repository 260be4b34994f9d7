/*
 * A TClock whose monotonic time runs scale times faster than steady_clock from the moment it is
 * made, while Now adds that scaled elapsed time, counted in days, to the start date-time. Sleeps
 * and waits take deadlines on the scaled time line and convert them back to the real instant
 * before blocking.
 */
#include "util/scaled_clock.h"

#include <thread>

namespace quenlar {

namespace {

class TScaledClock final : public TClock {
 public:
  TScaledClock(double scale, TDateTime start)
      : scale_(scale), start_(start), realStart_(std::chrono::steady_clock::now()) {}

  TDateTime Now() override {
    auto elapsed = std::chrono::duration<double>(Monotonic() - realStart_).count();
    return start_ + elapsed / 86400.0;
  }
  TTimePoint Monotonic() override {
    auto real = std::chrono::steady_clock::now() - realStart_;
    return realStart_ + std::chrono::duration_cast<TDuration>(real * scale_);
  }
  void SleepUntil(TTimePoint deadline) override { std::this_thread::sleep_until(Real(deadline)); }
  bool WaitUntil(std::condition_variable& cv, std::unique_lock<std::mutex>& lock,
                 TTimePoint deadline, const std::function<bool()>& ready) override {
    return cv.wait_until(lock, Real(deadline), ready);
  }

 private:
  // The real moment at which the scaled clock shows `deadline`.
  TTimePoint Real(TTimePoint deadline) const {
    if (deadline == TTimePoint::max()) return deadline;
    // With scale 60, a deadline 60 s after realStart_ is reached 1 real second after it.
    auto scaled = std::chrono::duration<double>(deadline - realStart_) / scale_;
    return realStart_ + std::chrono::duration_cast<TDuration>(scaled);
  }

  const double scale_;
  const TDateTime start_;
  const TTimePoint realStart_;
};

}  // namespace

std::shared_ptr<TClock> MakeScaledClock(double scale, TDateTime start) {
  // Scales below 1 are raised to 1.
  return std::make_shared<TScaledClock>(scale < 1 ? 1 : scale, start);
}

}  // namespace quenlar
