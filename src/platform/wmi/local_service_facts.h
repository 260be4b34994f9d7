#pragma once
// Pure parsers of what the init system tells about its services: systemctl's unit and unit-file
// listings, a unit file's command line and description, and an init script's header. The
// mapping onto the states and start modes of Windows services lives here too.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quenlar {

// A line of "systemctl list-units --type=service --all --no-legend --plain".
struct TSystemdUnit {
  std::string Unit;  // "ssh.service"
  std::string Load;  // loaded, not-found, masked, …
  std::string Active;
  std::string Sub;
  std::string Description;
};
std::vector<TSystemdUnit> ParseSystemdUnits(std::string_view text);

// A line of "systemctl list-unit-files --type=service --no-legend".
struct TSystemdUnitFile {
  std::string Unit;
  std::string State;  // enabled, disabled, static, masked, …
};
std::vector<TSystemdUnitFile> ParseSystemdUnitFiles(std::string_view text);

// The output of "systemctl show --property=LoadState,ActiveState,SubState" for one unit
// ("Key=value" lines); nothing when the load state is missing.
struct TSystemdUnitState {
  std::string Load;
  std::string Active;
  std::string Sub;
};
std::optional<TSystemdUnitState> ParseSystemdShow(std::string_view text);

// "Running", "Stopped", "Start Pending" or "Stop Pending" for a unit's active and sub state.
std::string ServiceStateFromSystemd(std::string_view active, std::string_view sub);
// "Auto", "Manual" or "Disabled" for a unit-file state (and the unit's load state).
std::string StartModeFromSystemd(std::string_view unitFileState, std::string_view load);

// The first ExecStart= command of a unit file's [Service] section, without systemd's prefix
// characters ("-", "@", "+", "!", ":"); empty when there is none.
std::string UnitExecStart(std::string_view unitText);
// The Description= of a unit file's [Unit] section.
std::string UnitDescription(std::string_view unitText);
// The "Short-Description:" of an init script's LSB header.
std::string InitScriptDescription(std::string_view scriptText);
// Whether an /etc/rcN.d entry name ("S01ssh", "K01ssh") starts that script.
bool IsStartLink(std::string_view entryName, std::string_view scriptName);

}  // namespace quenlar
