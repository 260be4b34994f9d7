/*
 * Resolves the host name, parses the resolved address in classic form and sends one ICMP echo,
 * raising EPingError at the first step that fails. StatusName forwards to the platform's
 * status-name table.
 */
#include "discovery/send_echo.h"

#include <optional>

#include "discovery/name_resolution.h"
#include "platform/network/icmp_echo.h"
#include "platform/network/ip_status_name.h"
#include "platform/network/ipv4_address.h"

namespace quenlar {

namespace {

// What the classic converter returns for a failure, and therefore also refuses as an address.
constexpr std::uint32_t kInetAddrNone = 0xFFFFFFFF;

}  // namespace

void SendEcho(const std::string& host, std::string_view payload, TEchoReply& reply,
              std::uint32_t timeoutMs) {
  TNameResolution resolution = ResolveName(host);
  if (!resolution.success) throw EPingError(resolution.error);
  std::optional<std::uint32_t> address = ParseClassicIPv4(resolution.address);
  if (!address || *address == kInetAddrNone) {
    throw EPingError("Function call inet_addr failed.  The IP address is probably invalid.");
  }
  if (SendIcmpEcho(*address, payload, timeoutMs, reply) != 0) {
    throw EPingError("Function call IcmpCreateFile failed.");
  }
}

std::string StatusName(std::uint32_t code) {
  return IpStatusName(code);
}

}  // namespace quenlar
