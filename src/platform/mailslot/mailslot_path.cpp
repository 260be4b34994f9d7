/*
 * Converts between mailslot path text and UDP endpoints. MailslotPathText builds
 * "\\HOST\mailslot\NAME" and ParseMailslotPath splits it back. ResolveMailslotPath maps the parts
 * to an address and to the port MailslotPort gives the name. The hosts "." and "*" are answered
 * from a constant and from the process settings; any other host goes through name resolution.
 */
#include "platform/mailslot/mailslot_path.h"

#include "platform/mailslot/mailslot_error.h"
#include "platform/mailslot/mailslot_ports.h"
#include "platform/network/name_resolver.h"
#include "platform/system/process_context.h"
#include "util/string_utils.h"

namespace quenlar {

namespace {

constexpr std::string_view kMailslotFolder = "mailslot";

}  // namespace

std::string MailslotPathText(std::string_view host, std::string_view name) {
  return "\\\\" + std::string(host) + "\\" + std::string(kMailslotFolder) + "\\" +
         std::string(name);
}

std::optional<TMailslotPath> ParseMailslotPath(std::string_view path) {
  if (path.size() < 2 || path.substr(0, 2) != "\\\\") return std::nullopt;
  path.remove_prefix(2);
  std::size_t hostEnd = path.find('\\');
  // Rejects a path with no backslash after the host, or one with an empty host as in
  // "\\\mailslot\x".
  if (hostEnd == std::string_view::npos || hostEnd == 0) return std::nullopt;
  std::string_view host = path.substr(0, hostEnd);
  std::string_view rest = path.substr(hostEnd + 1);
  std::size_t folderEnd = rest.find('\\');
  if (folderEnd == std::string_view::npos ||
      !SameText(rest.substr(0, folderEnd), kMailslotFolder)) {
    return std::nullopt;
  }
  // The name keeps any further backslashes: "\\.\mailslot\zs\nameserver\clients" gives host "."
  // and name "zs\nameserver\clients".
  std::string_view name = rest.substr(folderEnd + 1);
  if (name.empty()) return std::nullopt;
  return TMailslotPath{std::string(host), std::string(name)};
}

TMailslotEndpoint ResolveMailslotPath(std::string_view path) {
  std::optional<TMailslotPath> parts = ParseMailslotPath(path);
  if (!parts) {
    throw EMailslotError("\"" + std::string(path) +
                         "\" is not a mailslot path (\\\\HOST\\mailslot\\NAME).");
  }
  TMailslotEndpoint endpoint;
  // The port is looked up first, so an unknown name raises even when the host would not resolve.
  endpoint.port = MailslotPort(parts->name);
  if (parts->host == ".") {
    endpoint.address = kMailslotLocalAddress;
  } else if (parts->host == "*") {
    endpoint.address = ProcessContext()->settings.mailslotBroadcast;
    endpoint.broadcast = true;
  } else {
    TResolveResult resolved = ResolveHostName(parts->host);
    if (resolved.error != resolve_error::kSuccess || resolved.addresses.empty()) {
      throw EMailslotError("The computer " + parts->host + " of the mailslot " + std::string(path) +
                           " was not found (name lookup error " + std::to_string(resolved.error) +
                           ").");
    }
    // Only the first of several resolved addresses is used.
    endpoint.address = resolved.addresses.front();
  }
  return endpoint;
}

}  // namespace quenlar
