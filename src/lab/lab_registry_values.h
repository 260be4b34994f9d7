#pragma once
// Typed registry values as the derived lab hives hold them.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/registry/registry.h"

namespace quenlar {

TRegValue LabRegString(const std::string& text);
TRegValue LabRegExpandString(const std::string& text);
TRegValue LabRegDword(std::uint32_t number);
TRegValue LabRegMultiString(const std::vector<std::string>& items);
TRegValue LabRegBinary(std::vector<std::uint8_t> bytes);

// "127.1.0.7" from an address kept with its first byte most significant.
std::string LabDottedAddress(std::uint32_t address);

}  // namespace quenlar
