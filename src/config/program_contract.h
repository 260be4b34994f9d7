#pragma once
// What the probe and the scheduler agree on: the probe's single-instance mutex and the switches
// the scheduler passes it.
namespace quenlar {

inline constexpr const char* kProbeMutexName = "{D338E12F-71C0-4975-9E01-A3AD80B282B2}";
inline constexpr const char* kNoDiscoverSwitch = "/NoDiscover";
inline constexpr const char* kMonthlyStatsSwitch = "/MonthlyStats";

}  // namespace quenlar
