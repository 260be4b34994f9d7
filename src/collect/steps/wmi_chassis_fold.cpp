/*
 * Maps reported SMBIOS chassis type numbers onto the inventory's few chassis classes one value at
 * a time, and folds a list so that the last value that maps wins.
 */
#include "collect/steps/wmi_chassis_fold.h"

#include "platform/wmi/chassis_types.h"

namespace quenlar {

std::uint8_t FoldChassisType(std::int64_t reported, std::uint8_t current) {
  switch (reported) {
    case 3:
    case 4:
    case 13:
    case 24:
      return kChassisDesktop;
    case 5:
    case 23:
      return kChassisRackMount;
    case 6:
    case 7:
      return kChassisTower;
    case 8:
    case 9:
    case 10:
    case 14:
    case 15:
    case 16:
      return kChassisPortable;
    case 11:
      return kChassisHandHeld;
    default:
      return current;
  }
}

// For example, {1, 10, 3}: 1 keeps Unknown, 10 gives portable and 3 gives desktop, so desktop is
// returned. An empty list stays Unknown.
std::uint8_t FoldChassisTypes(const std::vector<std::int64_t>& reported) {
  std::uint8_t chassis = kChassisUnknown;
  for (std::int64_t value : reported) chassis = FoldChassisType(value, chassis);
  return chassis;
}

}  // namespace quenlar
