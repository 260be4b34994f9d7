#pragma once
// Win32_ComputerSystem.Roles names as the server-type bits the registry route stores too.
#include <cstdint>
#include <string>
#include <vector>

namespace quenlar {

// The bit of one role name (exact letter case), 0 for a name without one.
std::uint32_t RoleBitOf(const std::string& roleName);
std::uint32_t RoleBitsOf(const std::vector<std::string>& roleNames);

// A server in the collection's sense: LM_Server together with Server_NT or a domain
// controller bit. Only servers have their services examined.
bool IsServerRoleBits(std::uint32_t bits);

}  // namespace quenlar
