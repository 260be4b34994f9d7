#pragma once
// The numbers of the level-101 server information: the platform ids and the server-type
// (SV_TYPE_*) bits a computer announces. Their only home; the lab, the inventory record and
// the lab generator use these.
#include <cstdint>

namespace quenlar {

// Platform ids.
inline constexpr std::int32_t kPlatformDos = 300;
inline constexpr std::int32_t kPlatformOS2 = 400;  // Windows 95/98 report this number
inline constexpr std::int32_t kPlatformNT = 500;
inline constexpr std::int32_t kPlatformOSF = 600;
inline constexpr std::int32_t kPlatformVMS = 700;

namespace server_type {
inline constexpr std::uint32_t kWorkstation = 0x1;
inline constexpr std::uint32_t kServer = 0x2;
inline constexpr std::uint32_t kSqlServer = 0x4;
inline constexpr std::uint32_t kDomainController = 0x8;
inline constexpr std::uint32_t kBackupDomainController = 0x10;
inline constexpr std::uint32_t kTimeSource = 0x20;
inline constexpr std::uint32_t kPrintServer = 0x200;
inline constexpr std::uint32_t kDialInServer = 0x400;
inline constexpr std::uint32_t kNt = 0x1000;
inline constexpr std::uint32_t kServerNt = 0x8000;
inline constexpr std::uint32_t kPotentialBrowser = 0x10000;
inline constexpr std::uint32_t kBackupBrowser = 0x20000;
inline constexpr std::uint32_t kMasterBrowser = 0x40000;
inline constexpr std::uint32_t kDomainMaster = 0x80000;
inline constexpr std::uint32_t kClusterNt = 0x1000000;
inline constexpr std::uint32_t kTerminalServer = 0x2000000;
inline constexpr std::uint32_t kLocalListOnly = 0x40000000;
inline constexpr std::uint32_t kAll = 0xFFFFFFFF;

// Either domain controller bit.
inline constexpr std::uint32_t kAnyDomainController = kDomainController | kBackupDomainController;
// The bits that make a server operating system: Server_NT or either domain controller.
inline constexpr std::uint32_t kServerOs = kServerNt | kAnyDomainController;
}  // namespace server_type

}  // namespace quenlar
