#pragma once
// Each mailslot name stands for one fixed UDP port. The table holds the mailslots the system
// uses; the process setting QUENLAR_MAILSLOT_PORT_OFFSET moves every port by the same amount.
#include <cstdint>
#include <optional>
#include <string_view>

namespace quenlar {

inline constexpr std::string_view kNameServerClientsMailslot = "zs\\nameserver\\clients";
inline constexpr std::string_view kNameServerServersMailslot = "zs\\nameserver\\servers";

// The fixed port of a mailslot name (letter case ignored, as Windows ignores it), without the
// offset; nothing for a name outside the table.
std::optional<std::uint16_t> FixedMailslotPort(std::string_view name);

// The port the mailslot uses in this process: the fixed port plus the offset of the process
// settings. Raises EMailslotError for a name outside the table, a refused setting, or an
// offset that moves the port out of 1..65535.
std::uint16_t MailslotPort(std::string_view name);

}  // namespace quenlar
