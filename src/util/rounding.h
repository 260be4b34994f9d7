#pragma once
#include <cmath>
#include <cstdint>

namespace quenlar {

// Nearest whole number, halves to the even neighbour (banker's rounding).
inline std::int64_t RoundHalfEven(double value) {
  double floor = std::floor(value);
  double diff = value - floor;
  if (diff > 0.5) return static_cast<std::int64_t>(floor) + 1;
  if (diff < 0.5) return static_cast<std::int64_t>(floor);
  auto whole = static_cast<std::int64_t>(floor);
  return (whole % 2 == 0) ? whole : whole + 1;
}

}  // namespace quenlar
