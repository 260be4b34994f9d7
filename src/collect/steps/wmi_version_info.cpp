/*
 * Turns OSType and a dotted Version text into a platform id and three numbers. The platform is set
 * first and cannot fail. The numbers are filled in order until one part fails, and that failure is
 * only logged, so the result always comes back.
 */
#include "collect/steps/wmi_version_info.h"

#include <exception>
#include <limits>

#include "logging/log_event.h"
#include "platform/netapi/server_values.h"
#include "util/exception.h"
#include "util/string_utils.h"

namespace quenlar {
namespace {

std::int32_t PlatformOfOSType(std::int64_t osType) {
  switch (osType) {
    case 14:
    case 15:
      return kPlatformDos;
    case 16:
    case 17:
      return kPlatformOS2;
    case 18:
      return kPlatformNT;
    default:
      return 0;
  }
}

// A value outside the 32-bit range raises the same conversion error as text that is not a number.
std::int32_t StrToInt(const std::string& text) {
  std::int64_t value = 0;
  if (!TryStrToInt64(text, value) || value < std::numeric_limits<std::int32_t>::min() ||
      value > std::numeric_limits<std::int32_t>::max()) {
    throw EConvertError("'" + text + "' is not a valid integer value");
  }
  return static_cast<std::int32_t>(value);
}

// The number before the first "." of `rest`, which then loses it and the dot. Without a dot the
// number is read from nothing and fails, as a version text needs both dots.
std::int32_t TakeNumberBeforeDot(std::string& rest) {
  const std::size_t dot = rest.find('.');
  const std::string part = dot == std::string::npos ? std::string() : rest.substr(0, dot);
  const std::int32_t number = StrToInt(part);
  // Reached only after a successful parse, so a dot was found and dot + 1 removes the number
  // together with its dot. With no dot, StrToInt has already thrown on the empty part.
  rest.erase(0, dot + 1);
  return number;
}

}  // namespace

TWmiVersionInfo GetVersionInfofromString(const std::string& VerInfoStr, std::int64_t OSType,
                                         const TCollectionTarget& target) {
  TWmiVersionInfo info;
  info.PlatformID = PlatformOfOSType(OSType);
  try {
    if (VerInfoStr.empty()) throw Exception("VerInfoStr is a null string.");
    std::string rest = VerInfoStr;
    info.Major = TakeNumberBeforeDot(rest);
    info.Minor = TakeNumberBeforeDot(rest);
    // "5.1.2600" gives 5, 1 and 2600. "5.1" gives Major 5, but the second take finds no dot and
    // throws, so Minor and Build stay 0 and the error is logged.
    info.Build = StrToInt(rest);
  } catch (const std::exception& error) {
    target.DoLog(DescribeException(error), log_level::kInfo,
                 "TCollectionManager.GetVersionInfofromString");
  }
  return info;
}

}  // namespace quenlar
