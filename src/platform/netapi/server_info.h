#pragma once
// The level-101 server information of the network-management interface, and the codes its
// calls answer with.
#include <cstdint>
#include <string>

namespace quenlar {

struct TServerInfo101 {
  int platformId = 500;  // 300 DOS, 400 OS/2 and Windows 9x, 500 NT family
  std::string name;      // the NetBIOS name, upper case
  int versionMajor = 0;
  int versionMinor = 0;
  std::uint32_t type = 0;  // the server-type bits below
  std::string comment;
};

namespace server_type {
inline constexpr std::uint32_t kWorkstation = 0x1;
inline constexpr std::uint32_t kServer = 0x2;
inline constexpr std::uint32_t kDomainController = 0x8;
inline constexpr std::uint32_t kBackupDomainController = 0x10;
inline constexpr std::uint32_t kNt = 0x1000;
inline constexpr std::uint32_t kServerNt = 0x8000;
inline constexpr std::uint32_t kAll = 0xFFFFFFFF;
}  // namespace server_type

// Codes of the network-management calls (Windows system error codes).
namespace net_error {
inline constexpr int kSuccess = 0;
inline constexpr int kAccessDenied = 5;
inline constexpr int kBadNetPath = 53;
inline constexpr int kNoBrowserServersFound = 6118;
}  // namespace net_error

}  // namespace quenlar
