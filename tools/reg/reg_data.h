#pragma once
// Value types and data as the reg command line spells them ("REG_DWORD", "0x1a", "a\0b").
#include <optional>
#include <string>

#include "platform/registry/registry.h"

namespace quenlar {

std::string RegTypeName(TRegDataType type);
std::optional<TRegDataType> RegTypeFromName(const std::string& name);

// The value for /d DATA of the type (for REG_MULTI_SZ, items split at `separator`); raises
// ERegistryException with the reason when the data does not fit the type.
TRegValue ParseRegData(TRegDataType type, const std::string& data, const std::string& separator);
// The data as query shows it: text, "0x1a" numbers, items joined with "\0", hexadecimal bytes.
std::string FormatRegData(const TRegValue& value);

}  // namespace quenlar
