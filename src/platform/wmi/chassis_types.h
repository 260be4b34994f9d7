#pragma once
// Chassis type numbers of Win32_SystemEnclosure.ChassisTypes (the SMBIOS enclosure types), as
// the inventory record keeps them too. Their only home.
#include <cstdint>

namespace quenlar {

inline constexpr std::uint8_t kChassisUnknown = 2;
inline constexpr std::uint8_t kChassisDesktop = 3;
inline constexpr std::uint8_t kChassisTower = 7;
inline constexpr std::uint8_t kChassisPortable = 9;
inline constexpr std::uint8_t kChassisHandHeld = 11;
inline constexpr std::uint8_t kChassisRackMount = 23;
inline constexpr std::uint8_t kChassisVirtualMachine = 25;

}  // namespace quenlar
