#pragma once
// The roles a computer announces in its server-type bits (the SV_TYPE_* bits of the network
// server enumeration), as the inventory stores them.
#include <cstdint>

namespace quenlar {

struct TServerRoles {
  bool IsServerOS = false;  // Server_NT, or either domain controller bit
  bool IsDC = false;
  bool IsPDC = false;
  bool IsBDC = false;
  bool IsSQL = false;
  bool IsTimeServer = false;
  bool IsPrintServer = false;
  bool IsDialinServer = false;
  bool IsTerminalServer = false;
  bool IsMSCSSevrer = false;  // the cluster bit; the column is spelled so
  bool IsLocalBrowser = false;
  bool IsDomainMasterBrowser = false;
  bool IsMasterBrowser = false;
  bool IsBackupBrowser = false;
  bool IsPotentialBrowser = false;
};

// True for Server_NT (0x8000), a primary (0x8) or a backup (0x10) domain controller.
constexpr bool IsServerType(std::uint32_t bits) {
  return (bits & (0x8000u | 0x10u | 0x8u)) != 0;
}

constexpr TServerRoles ServerRolesFromType(std::uint32_t bits) {
  auto has = [bits](std::uint32_t bit) { return (bits & bit) != 0; };
  TServerRoles roles;
  roles.IsServerOS = IsServerType(bits);
  roles.IsPDC = has(0x00000008);
  roles.IsBDC = has(0x00000010);
  roles.IsDC = roles.IsPDC || roles.IsBDC;
  roles.IsSQL = has(0x00000004);
  roles.IsTimeServer = has(0x00000020);
  roles.IsPrintServer = has(0x00000200);
  roles.IsDialinServer = has(0x00000400);
  roles.IsPotentialBrowser = has(0x00010000);
  roles.IsBackupBrowser = has(0x00020000);
  roles.IsMasterBrowser = has(0x00040000);
  roles.IsDomainMasterBrowser = has(0x00080000);
  roles.IsMSCSSevrer = has(0x01000000);
  roles.IsTerminalServer = has(0x02000000);
  roles.IsLocalBrowser = has(0x40000000);
  return roles;
}

}  // namespace quenlar
