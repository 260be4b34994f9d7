#pragma once
// Value encodings of the machine-information record, shared by collection and storage.
#include <cstdint>
#include <string>
#include <string_view>

namespace quenlar {

// IPv4 addresses are kept as the classic parser returns them: network byte order, so the first
// octet is the lowest-order byte.

// Dotted text to an address (the classic forms: "a.b.c.d", "a.b.c", "a.b", "a", each part
// decimal, octal or hexadecimal). Invalid text, trailing text included, gives 0xFFFFFFFF, like
// INADDR_NONE; "0.0.0.0" gives 0.
std::uint32_t StrToIP(std::string_view text);
// "a.b.c.d", from the lowest-order byte up.
std::string IPToStr(std::uint32_t value);
// The network of `ip` under `mask` and the mask's prefix length: "192.168.1.0/24". A mask that
// is not one contiguous run of ones from the top gives prefix 0.
std::string NetworkStr(std::uint32_t ip, std::uint32_t mask);

// Hardware addresses are 48-bit values, the first pair of the text the most significant byte.
inline constexpr std::int64_t kNoMACAddress = 0xFFFFFFFFFFFF;
// Colons are ignored; anything other than exactly 12 hexadecimal digits gives kNoMACAddress.
std::int64_t MACStrToInt64(std::string_view text);
// "00:1A:2B:3C:4D:5E"; kNoMACAddress reads "FF:FF:FF:FF:FF:FF".
std::string MACToStr(std::int64_t value);

// Megabytes as an even number: x = bytes div 1 MiB + 1, less x mod 2.
std::int64_t BytesToMB(std::int64_t bytes);
// Rounds a clock speed in MHz to the usual marketing fractions of 100 MHz
// (00, 25, 33, 50, 66, 75): 2394 gives 2400, 1866 stays 1866.
std::int32_t RoundClockSpeed(std::int32_t value);

// True when the model names a virtual machine ("VMWare" or "VIRTUAL", any letter case).
bool IsVirtualModel(std::string_view model);

// Sets `name` from the platform, version and server-type bits when a known combination
// matches; otherwise leaves it as it was.
void OSNameFromVersion(std::int32_t platformID, std::int32_t major, std::int32_t minor,
                       std::uint32_t serverTypeBits, std::string& name);

// The computer name in UNC form ("\\NAME") unless it already contains "\\".
std::string AddUNCPrefix(std::string_view name);

}  // namespace quenlar
