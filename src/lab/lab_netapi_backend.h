#pragma once
// The network-management answers of the current lab: a host's server information and disk
// drives, and a lab domain's browse list. Each returns 0 or the Windows system error code the
// real call gives. Server names may be "NAME", "\\NAME" or the host's dotted address.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/netapi/server_info.h"

namespace quenlar {

// 53 for an unknown or offline host.
int LabServerGetInfo(const std::string& server, TServerInfo101& info);
// 53 for an unknown or offline host, 5 when the host refuses its administrative shares.
int LabServerDiskEnum(const std::string& server, std::vector<std::string>& drives);
// The online members of a lab domain or workgroup whose type has a bit of `typeMask`, in name
// order; an empty domain is the lab's home domain. 6118 when there is no such domain.
int LabServerEnum(const std::string& domain, std::uint32_t typeMask,
                  std::vector<TServerInfo101>& servers);

}  // namespace quenlar
