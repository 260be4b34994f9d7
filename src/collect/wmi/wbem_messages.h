#pragma once
// The message tables behind WbemErrorText: WMI's own descriptions of its error constants and
// the Windows system messages of the other results a WMI client meets.
#include <cstddef>
#include <cstdint>

namespace quenlar {

// nullptr for a code WMI has no description of.
const char* WbemMessage(std::uint32_t code);
std::size_t WbemMessageCount();

// nullptr for a code outside the system-message table (platform/system/system_error_text.h).
const char* SystemMessage(std::uint32_t code);

}  // namespace quenlar
