/*
 * Converts the machine record's values between text and stored form: addresses, hardware
 * addresses, byte counts, clock speeds and platform versions. The functions are independent and
 * keep no state.
 */
#include "inventory/machine_info_conversions.h"

#include <arpa/inet.h>

#include <bit>
#include <cstdio>

#include "inventory/machine_info.h"
#include "inventory/server_roles.h"
#include "platform/network/ipv4_address.h"
#include "util/string_utils.h"

namespace quenlar {

std::uint32_t StrToIP(std::string_view text) {
  constexpr std::uint32_t kNone = 0xFFFFFFFFu;
  const auto address = ParseClassicIPv4(text);
  // The record keeps the address as it sits in memory: network byte order.
  return address ? htonl(*address) : kNone;
}

std::string IPToStr(std::uint32_t value) {
  return std::to_string(value & 0xFF) + "." + std::to_string((value >> 8) & 0xFF) + "." +
         std::to_string((value >> 16) & 0xFF) + "." + std::to_string(value >> 24);
}

std::string NetworkStr(std::uint32_t ip, std::uint32_t mask) {
  // The first octet is the lowest byte; in host order the mask's ones must lead.
  const std::uint32_t hostMask =
      ((mask & 0xFF) << 24) | ((mask & 0xFF00) << 8) | ((mask >> 8) & 0xFF00) | (mask >> 24);
  // Swapping the bytes lets the ones be counted from the top. Stored mask 0x00FFFFFF becomes
  // 0xFFFFFF00: 24 leading ones plus 8 trailing zeros make 32, so the prefix is 24.
  const int ones = std::countl_one(hostMask);
  // A gap, as in host-order 0xFF00FF00, leaves the sum short of 32 and gives 0. A zero mask has 32
  // trailing zeros and also gives 0.
  const int prefix = (std::countr_zero(hostMask) + ones == 32) ? ones : 0;
  return IPToStr(ip & mask) + "/" + std::to_string(prefix);
}

std::int64_t MACStrToInt64(std::string_view text) {
  std::int64_t value = 0;
  int digits = 0;
  for (char c : text) {
    if (c == ':') continue;
    int digit = HexDigitValue(c);
    // A non-hex character other than a colon, or a thirteenth digit, rejects the whole text.
    if (digit < 0) return kNoMACAddress;
    if (++digits > 12) return kNoMACAddress;
    value = (value << 4) | digit;
  }
  return digits == 12 ? value : kNoMACAddress;
}

std::string MACToStr(std::int64_t value) {
  const auto bits = static_cast<std::uint64_t>(value);
  char text[18];
  std::snprintf(
      text, sizeof text, "%02X:%02X:%02X:%02X:%02X:%02X",
      static_cast<unsigned>((bits >> 40) & 0xFF), static_cast<unsigned>((bits >> 32) & 0xFF),
      static_cast<unsigned>((bits >> 24) & 0xFF), static_cast<unsigned>((bits >> 16) & 0xFF),
      static_cast<unsigned>((bits >> 8) & 0xFF), static_cast<unsigned>(bits & 0xFF));
  return text;
}

std::int64_t BytesToMB(std::int64_t bytes) {
  constexpr std::int64_t kMB = 1048576;
  // (bytes + 1 MiB) div 1 MiB, without overflowing near the top of the range.
  const std::int64_t x = bytes >= 0 ? bytes / kMB + 1 : (bytes + kMB) / kMB;
  return x - x % 2;
}

std::int32_t RoundClockSpeed(std::int32_t value) {
  const std::int32_t q = value / 100;
  const std::int32_t r = value % 100;
  std::int32_t add;
  // The remainder picks the fraction. 2394 has remainder 94, at least 88, so 100 is added to 2300.
  // 1866 has remainder 66, under 70, so it stays 1866.
  if (r < 15) {
    add = 0;
  } else if (r < 28) {
    add = 25;
  } else if (r < 40) {
    add = 33;
  } else if (r < 58) {
    add = 50;
  } else if (r < 70) {
    add = 66;
  } else if (r < 88) {
    add = 75;
  } else {
    add = 100;
  }
  return q * 100 + add;
}

bool IsVirtualModel(std::string_view model) {
  return ContainsText(model, "VMWare") || ContainsText(model, "VIRTUAL");
}

void OSNameFromVersion(std::int32_t platformID, std::int32_t major, std::int32_t minor,
                       std::uint32_t serverTypeBits, std::string& name) {
  const bool server = IsServerType(serverTypeBits);
  const bool nt = platformID == kPlatformNT;
  if (platformID == kPlatformDos) {
    name = "DOS";
  } else if (platformID == kPlatformVMS) {
    name = "VMS";
  } else if (platformID == kPlatformOSF) {
    name = "OSF";
  } else if (platformID == kPlatformOS2 && major == 4 && minor == 0) {
    name = "Win95";
  } else if (nt && major == 4 && minor == 0) {
    name = "Windows NT4";
  } else if (nt && major == 5 && minor == 0) {
    name = "Windows 2000";
  } else if (!server && nt && major == 5 && (minor == 1 || minor == 2)) {
    name = "Windows XP";
  } else if (server && nt && major == 5 && minor == 2) {
    name = "Windows Server 2003";
  } else if (!server && nt && major == 6 && minor == 0) {
    name = "Windows Vista";
  } else if (server && nt && major == 6 && (minor == 0 || minor == 1)) {
    name = "Windows Server 2008";
  } else if (!server && nt && major == 6 && minor == 1) {
    name = "Windows 7";
  }
}

std::string AddUNCPrefix(std::string_view name) {
  // A "\\" anywhere in the name, not only at its start, leaves the name unchanged.
  if (name.find("\\\\") != std::string_view::npos) return std::string(name);
  return "\\\\" + std::string(name);
}

}  // namespace quenlar
