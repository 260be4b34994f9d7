// The computer system instance: roles, memory and the logged-on user, or the user alone.
#include <exception>

#include "collect/steps/wmi_array_values.h"
#include "collect/steps/wmi_role_bits.h"
#include "collect/steps/wmi_step_frame.h"
#include "collect/steps/wmi_steps.h"
#include "collect/steps/wmi_user_name.h"
#include "inventory/machine_info_conversions.h"
#include "logging/log_event.h"

namespace quenlar {
namespace {

// For "HQ\admin" this sets UserName "admin" and LogonDomain "HQ". LogonServer is always cleared
// because this query never reads it. For "HQ\" the user part is empty, so IsLoggedOn becomes
// false.
void ReadLoggedOnUser(const TWmiQuery& row, TMachineInfoRec_QS2& rec) {
  const TSplitUserName user = SplitUserName(row.FieldByName("UserName").AsString());
  rec.UserName = user.User;
  rec.LogonDomain = user.Domain;
  rec.LogonServer.clear();
  rec.IsLoggedOn = !rec.UserName.empty();
}

// Bits of the role names read until an element cannot be read; the bits found so far count.
std::uint32_t ReadRoleBits(const TWmiQuery& row) {
  std::uint32_t bits = 0;
  try {
    // ArrayTexts or RoleBitOf may throw partway through the list. Bits OR-ed in before that stay,
    // so a list that fails on its third name keeps the roles of the first two.
    for (const std::string& name : ArrayTexts(row, "Roles")) bits |= RoleBitOf(name);
  } catch (const std::exception&) {
    // An unreadable list keeps what it gave.
  }
  return bits;
}

std::int32_t ReadPhysicalMemoryMB(const TWmiQuery& row) {
  try {
    // A missing or unreadable TotalPhysicalMemory gives 0 MB instead of failing the step; the MB
    // count is narrowed to 32 bits.
    return static_cast<std::int32_t>(BytesToMB(row.FieldByName("TotalPhysicalMemory").AsInt64()));
  } catch (const std::exception&) {
    return 0;
  }
}

}  // namespace

void WMI_ComputerSystem(TWmiQuery& query, TCollectionTarget& target) {
  const TWmiStepDef step{"WMI_ComputerSystem",       "SELECT * FROM Win32_ComputerSystem",
                         "WMI_ComputerSystem Start", "WMI_ComputerSystem : No Data",
                         log_level::kNotice,         true};
  RunWmiStep(step, query, target, [&target](TWmiQuery& row) {
    TMachineInfoRec_QS2& rec = target.Rec;
    // Role bits must be set before the cluster check below, which tests them.
    rec.sv101Type = ReadRoleBits(row);
    ReadLoggedOnUser(row, rec);
    rec.MemTotalPhysicalMB = ReadPhysicalMemoryMB(row);
    // Only non-servers lose their cluster data; a server keeps whatever cluster fields are already
    // in the record.
    if (!IsServerRoleBits(rec.sv101Type)) {
      rec.CluIsCluster = false;
      rec.CluIsVirtual = false;
      rec.CluClusterName.clear();
    }
    // Reaching this point always counts as a completed read, so the record is marked online.
    return true;
  });
}

void WMI_UserOnly(TWmiQuery& query, TCollectionTarget& target) {
  const TWmiStepDef step{"WMI_UserOnly",
                         "SELECT UserName FROM Win32_ComputerSystem",
                         "TCollectionManager.WMI_UserOnly : Start",
                         "WMIQuery : No Data",
                         log_level::kNotice,
                         true};
  // Reads only the user, so roles, memory and cluster fields keep their earlier values.
  RunWmiStep(step, query, target, [&target](TWmiQuery& row) {
    ReadLoggedOnUser(row, target.Rec);
    return true;
  });
}

}  // namespace quenlar
