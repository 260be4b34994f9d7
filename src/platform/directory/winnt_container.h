#pragma once
// The WinNT provider's domain and workgroup containers: the computer names "WinNT://NAME"
// lists. The lab's domains answer first (a domain lists its computer accounts, a workgroup its
// browse list); a name the lab does not know may be this computer's own workgroup.
#include <cstdint>
#include <string_view>
#include <vector>

namespace quenlar {

// The computers of the container `name` (surrounding blanks ignored), sorted by name; 0 or a
// directory result code (ads_result::kNoSuchDomain for an unknown domain,
// winnt_container_backend.h).
std::uint32_t EnumerateWinNTContainer(std::string_view name, std::vector<std::string>& computers);

}  // namespace quenlar
