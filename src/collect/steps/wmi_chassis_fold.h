#pragma once
// The enclosure's SMBIOS chassis types folded into the few classes the inventory keeps.
#include <cstdint>
#include <vector>

namespace quenlar {

// The class of one reported type; `current` for a type that maps to no class.
std::uint8_t FoldChassisType(std::int64_t reported, std::uint8_t current);
// Unknown (2), then each element in order; a later element that maps overrides an earlier one.
std::uint8_t FoldChassisTypes(const std::vector<std::int64_t>& reported);

}  // namespace quenlar
