/*
 * Translates Win32_ComputerSystem role names into server-type bits through a fixed name table. It
 * ORs together the bits of a list of names and tests a bit set for being a server. Names match
 * exactly, so an unknown name or one in different letter case adds no bit.
 */
#include "collect/steps/wmi_role_bits.h"

#include "inventory/server_roles.h"
#include "platform/netapi/server_values.h"

namespace quenlar {
namespace {

// One table entry: a role name and the server-type bit it stands for.
struct TRoleName {
  const char* name;
  std::uint32_t bit;
};

constexpr TRoleName kRoleNames[] = {
    {"LM_Workstation", server_type::kWorkstation},
    {"LM_Server", server_type::kServer},
    {"SQLServer", server_type::kSqlServer},
    {"Primary_Domain_Controller", server_type::kDomainController},
    {"Backup_Domain_Controller", server_type::kBackupDomainController},
    {"Timesource", server_type::kTimeSource},
    {"Print", server_type::kPrintServer},
    {"DialIn", server_type::kDialInServer},
    {"NT", server_type::kNt},
    {"Server_NT", server_type::kServerNt},
    {"Potential_Browser", server_type::kPotentialBrowser},
    {"Backup_Browser", server_type::kBackupBrowser},
    {"Master_Browser", server_type::kMasterBrowser},
};

}  // namespace

// A linear search in which the first exact match wins.
std::uint32_t RoleBitOf(const std::string& roleName) {
  for (const TRoleName& role : kRoleNames) {
    if (roleName == role.name) return role.bit;
  }
  return 0;
}

std::uint32_t RoleBitsOf(const std::vector<std::string>& roleNames) {
  std::uint32_t bits = 0;
  // For example, {"LM_Server", "Server_NT"} gives kServer | kServerNt. A name repeated sets its
  // bit once; an unknown name ORs in 0.
  for (const std::string& name : roleNames) bits |= RoleBitOf(name);
  return bits;
}

bool IsServerRoleBits(std::uint32_t bits) {
  // The kServer bit is required in addition to whatever IsServerType accepts.
  return (bits & server_type::kServer) != 0 && IsServerType(bits);
}

}  // namespace quenlar
