#pragma once
// The network-management calls the system makes: server information, the servers of a domain's
// browse list and a server's disk drives. Server names are routed: this computer answers from
// its own state, a lab host from its facts, any other computer as an unreachable Windows
// computer does (53). Each call returns 0 or a Windows system error code.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/netapi/server_info.h"

namespace quenlar {

// Accepts "NAME" or "\\NAME"; empty is this computer.
int NetServerGetInfo101(std::string_view server, TServerInfo101& info);

// The browse list of a domain or workgroup: the servers whose type has a bit of `typeMask`,
// sorted by name. An empty domain is this computer's own. 6118 when no browse list exists for
// the domain.
int NetServerEnum101(std::string_view domain, std::uint32_t typeMask,
                     std::vector<TServerInfo101>& servers);

// The server's drive names ("C:"), in drive order.
int NetServerDiskEnum(std::string_view server, std::vector<std::string>& drives);

}  // namespace quenlar
