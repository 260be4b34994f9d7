/*
 * Maps mailslot names to UDP ports. A two-entry table is matched by SameText, and MailslotPort
 * then adds the process-wide offset from the settings and checks that the result is in range.
 */
#include "platform/mailslot/mailslot_ports.h"

#include <array>
#include <string>
#include <utility>

#include "platform/mailslot/mailslot_error.h"
#include "platform/system/process_context.h"
#include "util/string_utils.h"

namespace quenlar {

namespace {

constexpr std::array<std::pair<std::string_view, std::uint16_t>, 2> kMailslotPorts{{
    {kNameServerClientsMailslot, 3437},
    {kNameServerServersMailslot, 3438},
}};

}  // namespace

std::optional<std::uint16_t> FixedMailslotPort(std::string_view name) {
  for (const auto& [known, port] : kMailslotPorts) {
    if (SameText(known, name)) return port;
  }
  return std::nullopt;
}

std::uint16_t MailslotPort(std::string_view name) {
  std::optional<std::uint16_t> fixed = FixedMailslotPort(name);
  if (!fixed) {
    throw EMailslotError("No UDP port is assigned to the mailslot \"" + std::string(name) + "\".");
  }
  const TProcessSettings& settings = ProcessContext()->settings;
  // A setting error stored in the process settings is raised on every port lookup, so no port is
  // ever derived from a refused setting.
  if (!settings.mailslotSettingError.empty()) throw EMailslotError(settings.mailslotSettingError);
  // The sum is taken in int so that the range check sees it. For example, 3437 with an offset of
  // -3437 gives 0 and raises, and 3437 with 62099 gives 65536 and raises.
  int port = *fixed + settings.mailslotPortOffset;
  if (port < 1 || port > 65535) {
    throw EMailslotError("The port offset " + std::to_string(settings.mailslotPortOffset) +
                         " moves the mailslot \"" + std::string(name) + "\" to port " +
                         std::to_string(port) + ", outside 1..65535.");
  }
  return static_cast<std::uint16_t>(port);
}

}  // namespace quenlar
