#pragma once
// Time stamps of the statistics file as whole milliseconds on one continuous scale, so buckets,
// limits and seconds are integer arithmetic. A date-time rounds to the nearest millisecond, as
// the date-time decoding does; before 30 December 1899 the time of day counts forward from
// the (negative) day, as the date-time encoding stores it.
#include <cmath>
#include <cstdint>

#include "util/date_time.h"

namespace quenlar::stats_detail {

inline constexpr std::int64_t kMSecsPerDayInt = 86400000;
inline constexpr std::int64_t kMSecsPerHour = 3600000;
inline constexpr std::int64_t kMSecsPerHalfHour = 1800000;

// False for a value that is no date-time at all (not finite, or beyond year 9999 either way).
inline bool ToLinearMs(TDateTime value, std::int64_t& ms) {
  constexpr double kMaxDays = 2958466.0;  // 10000-01-01
  constexpr double kMinDays = -693594.0;  // 0001-01-01
  if (!std::isfinite(value) || value < kMinDays || value > kMaxDays) return false;
  const auto total = static_cast<std::int64_t>(std::llround(value * 86400000.0));
  const std::int64_t days = total / kMSecsPerDayInt;  // toward zero, as the encoding
  std::int64_t msOfDay = total % kMSecsPerDayInt;
  if (msOfDay < 0) msOfDay = -msOfDay;
  ms = days * kMSecsPerDayInt + msOfDay;
  return true;
}

// Floor division for the negative side of the scale.
inline std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
  std::int64_t q = a / b;
  return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

inline TDateTime FromLinearMs(std::int64_t ms) {
  const std::int64_t days = FloorDiv(ms, kMSecsPerDayInt);
  const double time = static_cast<double>(ms - days * kMSecsPerDayInt) / 86400000.0;
  return days < 0 ? static_cast<double>(days) - time : static_cast<double>(days) + time;
}

}  // namespace quenlar::stats_detail
