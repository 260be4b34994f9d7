#pragma once
// What this computer answers to the network-management calls: its server information and its
// drives, the same drives its Win32_LogicalDisk class shows.
#include <string>
#include <string_view>
#include <vector>

#include "platform/netapi/server_info.h"

namespace quenlar {

// The registry value this computer's server comment is kept in, as on Windows.
inline constexpr const char* kServerParametersKey =
    "SYSTEM\\CurrentControlSet\\Services\\LanmanServer\\Parameters";
inline constexpr const char* kServerCommentValue = "srvcomment";

// A host name as a NetBIOS name: upper case, cut to 15 characters.
std::string NetBiosName(std::string_view hostName);

// NT family, the NetBIOS name (upper case, at most 15 characters), the running kernel's major
// and minor version, a workstation and server of the NT kind, the comment of the local registry
// ("" when it has none).
TServerInfo101 LocalServerInfo101();

// The drive names ("C:", "D:", …) in drive order.
std::vector<std::string> LocalDriveNames();

}  // namespace quenlar
