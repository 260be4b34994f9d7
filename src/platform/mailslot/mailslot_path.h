#pragma once
// Mailslot paths and the UDP endpoints they stand for:
//   \\.\mailslot\NAME      this computer, 127.0.0.1
//   \\*\mailslot\NAME      the domain: the broadcast address of the process settings
//                          (127.255.255.255 unless QUENLAR_MAILSLOT_BROADCAST says otherwise)
//   \\HOST\mailslot\NAME   the first address the host name resolves to
// The port is the mailslot name's (mailslot_ports.h).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quenlar {

inline constexpr std::uint32_t kMailslotLocalAddress = 0x7F000001;  // 127.0.0.1

struct TMailslotPath {
  std::string host;  // ".", "*" or a computer name
  std::string name;  // the mailslot name, e.g. "zs\nameserver\clients"
};

struct TMailslotEndpoint {
  std::uint32_t address = 0;  // host order
  std::uint16_t port = 0;
  bool broadcast = false;  // the "\\*\" domain
};

// "\\" + host + "\mailslot\" + name.
std::string MailslotPathText(std::string_view host, std::string_view name);
// Splits "\\HOST\mailslot\NAME" ("mailslot" in any letter case); nothing when the text has
// another shape or an empty part.
std::optional<TMailslotPath> ParseMailslotPath(std::string_view path);

// The endpoint of a path. Raises EMailslotError for a malformed path, a mailslot name without
// a port, or a host name that does not resolve.
TMailslotEndpoint ResolveMailslotPath(std::string_view path);

}  // namespace quenlar
