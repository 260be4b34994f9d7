#pragma once
// The names of the IP status codes, as the probe logs them.
#include <cstdint>
#include <string>

namespace quenlar {

// "SUCCESS", "REQ_TIMED_OUT", …; "UNKNOWN_ERROR" for a code without a name.
std::string IpStatusName(std::uint32_t status);

}  // namespace quenlar
