#pragma once
// The platform and version numbers of Win32_OperatingSystem's OSType and Version ("5.1.2600").
#include <cstdint>
#include <string>

#include "collect/collection_target.h"

namespace quenlar {

struct TWmiVersionInfo {
  std::int32_t PlatformID = 0;
  std::int32_t Major = 0;
  std::int32_t Minor = 0;
  std::int32_t Build = 0;
};

// The platform id from OSType (14, 15: 300; 16, 17: 400; 18: 500; else 0) always; the numbers
// up to the first part that is missing or not a number. That failure is reported to `target` at
// level 6 and not raised.
TWmiVersionInfo GetVersionInfofromString(const std::string& VerInfoStr, std::int64_t OSType,
                                         const TCollectionTarget& target);

}  // namespace quenlar
