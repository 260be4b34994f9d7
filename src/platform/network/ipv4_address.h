#pragma once
// IPv4 address texts. Addresses are host-order numbers: the first octet is the most
// significant byte.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quenlar {

// The classic parser (inet_aton): "a.b.c.d", "a.b.c", "a.b" and "a", each part decimal, octal
// (leading 0) or hexadecimal (0x). Nothing for empty or malformed text.
std::optional<std::uint32_t> ParseClassicIPv4(std::string_view text);
// Dotted decimal: "127.1.0.7".
std::string FormatIPv4(std::uint32_t address);

}  // namespace quenlar
