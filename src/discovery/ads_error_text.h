#pragma once
// The wording of the directory service's result codes, as discovery reports a failed directory
// enumeration: "8007054B: The specified domain either does not exist or could not be contacted."
#include <cstdint>
#include <string>

namespace quenlar {

// The 8-digit upper-case hexadecimal code, ": " and the directory service's own message for its
// codes, or the system's text for any other code.
std::string AdsErrorText(std::uint32_t code);

}  // namespace quenlar
