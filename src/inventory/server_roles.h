#pragma once
// The roles a computer announces in its server-type bits (the SV_TYPE_* bits of the network
// server enumeration), as the inventory stores them.
#include <cstdint>

#include "platform/netapi/server_values.h"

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

// True for Server_NT, a primary or a backup domain controller.
constexpr bool IsServerType(std::uint32_t bits) {
  return (bits & server_type::kServerOs) != 0;
}

constexpr TServerRoles ServerRolesFromType(std::uint32_t bits) {
  auto has = [bits](std::uint32_t bit) { return (bits & bit) != 0; };
  TServerRoles roles;
  roles.IsServerOS = IsServerType(bits);
  roles.IsPDC = has(server_type::kDomainController);
  roles.IsBDC = has(server_type::kBackupDomainController);
  roles.IsDC = roles.IsPDC || roles.IsBDC;
  roles.IsSQL = has(server_type::kSqlServer);
  roles.IsTimeServer = has(server_type::kTimeSource);
  roles.IsPrintServer = has(server_type::kPrintServer);
  roles.IsDialinServer = has(server_type::kDialInServer);
  roles.IsPotentialBrowser = has(server_type::kPotentialBrowser);
  roles.IsBackupBrowser = has(server_type::kBackupBrowser);
  roles.IsMasterBrowser = has(server_type::kMasterBrowser);
  roles.IsDomainMasterBrowser = has(server_type::kDomainMaster);
  roles.IsMSCSSevrer = has(server_type::kClusterNt);
  roles.IsTerminalServer = has(server_type::kTerminalServer);
  roles.IsLocalBrowser = has(server_type::kLocalListOnly);
  return roles;
}

}  // namespace quenlar
