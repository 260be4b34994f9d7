#pragma once
// The level-101 server information of the network-management interface, and the codes its
// calls answer with.
#include <cstdint>
#include <string>

#include "platform/netapi/server_values.h"

namespace quenlar {

struct TServerInfo101 {
  int platformId = kPlatformNT;  // kPlatform*
  std::string name;              // the NetBIOS name, upper case
  int versionMajor = 0;
  int versionMinor = 0;
  std::uint32_t type = 0;  // server_type bits
  std::string comment;
};

// Codes of the network-management calls (Windows system error codes).
namespace net_error {
inline constexpr int kSuccess = 0;
inline constexpr int kAccessDenied = 5;
inline constexpr int kBadNetPath = 53;
inline constexpr int kNoBrowserServersFound = 6118;
}  // namespace net_error

}  // namespace quenlar
