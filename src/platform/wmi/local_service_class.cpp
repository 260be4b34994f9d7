// Win32_Service of this computer: the init system's services. With systemd the units come from
// systemctl (run directly, without a shell); without it, the init scripts of /etc/init.d, running
// when a pid file names a live process.
#include <algorithm>
#include <filesystem>
#include <map>

#include "platform/services/local_init_system.h"
#include "platform/wmi/local_cimv2_classes.h"
#include "platform/wmi/local_file_reader.h"
#include "platform/wmi/local_process_capture.h"
#include "platform/wmi/local_service_facts.h"
#include "platform/wmi/local_wmi_builder.h"
#include "util/string_utils.h"

namespace quenlar {
namespace {

// The facts gathered from either init system before they become a Win32_Service object; PathName
// is left unset when no command line is known.
struct TServiceRow {
  std::string Name;
  std::string DisplayName;
  std::string State;
  std::string StartMode;
  std::optional<std::string> PathName;
};

// Caption, Description and DisplayName all carry the display name; Started is true only for the
// state "Running", so "Start Pending" reports false; ServiceType and Status are the same for every
// row.
TWmiObject ServiceObject(const TServiceRow& row) {
  TWmiObjectBuilder service("Win32_Service");
  service.Add("Caption", TWmiValue::String(row.DisplayName))
      .Add("Description", TWmiValue::String(row.DisplayName))
      .Add("DisplayName", TWmiValue::String(row.DisplayName))
      .Key("Name", TWmiValue::String(row.Name))
      .Add("PathName", TextOrNull(row.PathName))
      .Add("ServiceType", TWmiValue::String("Own Process"))
      .Add("Started", TWmiValue::Boolean(row.State == "Running"))
      .Add("StartMode", TWmiValue::String(row.StartMode))
      .Add("State", TWmiValue::String(row.State))
      .Add("Status", TWmiValue::String("OK"));
  return service.Take();
}

// The unit file of a unit ("getty@tty1.service" is an instance of "getty@.service").
std::optional<std::string> UnitFileText(const std::string& unit) {
  std::vector<std::string> names{unit};
  if (std::size_t at = unit.find('@'); at != std::string::npos)
    names.push_back(unit.substr(0, at + 1) + ".service");
  // Folders are searched in this order, and within each folder the exact name before the template,
  // so the first readable file wins: a copy in /etc/systemd/system shadows one in
  // /lib/systemd/system.
  for (const char* folder :
       {"/etc/systemd/system", "/run/systemd/system", "/usr/local/lib/systemd/system",
        "/usr/lib/systemd/system", "/lib/systemd/system"}) {
    for (const std::string& name : names) {
      if (std::optional<std::string> text = ReadLocalFile(std::string(folder) + "/" + name))
        return text;
    }
  }
  return std::nullopt;
}

std::string ServiceName(const std::string& unit) {
  // Strips the 8-character ".service" suffix, so "ssh.service" becomes "ssh"; any other name
  // passes through unchanged.
  return unit.ends_with(".service") ? unit.substr(0, unit.size() - 8) : unit;
}

// If either systemctl call fails, its output counts as empty, so the result can be empty or lack
// unit-file states.
std::vector<TServiceRow> SystemdServices(const std::string& systemctl) {
  std::optional<std::string> unitsText = CaptureProgramOutput(
      systemctl, {"list-units", "--type=service", "--all", "--no-legend", "--plain", "--no-pager"});
  std::optional<std::string> filesText = CaptureProgramOutput(
      systemctl, {"list-unit-files", "--type=service", "--no-legend", "--no-pager"});
  // Unit name to unit-file state; a name listed twice keeps the later state.
  std::map<std::string, std::string> fileStates;
  for (const TSystemdUnitFile& file : ParseSystemdUnitFiles(filesText.value_or("")))
    fileStates[file.Unit] = file.State;

  // Keyed by the full unit name so the second pass can skip loaded units, and the result comes out
  // in std::map order, sorted by unit name.
  std::map<std::string, TServiceRow> rows;
  for (const TSystemdUnit& unit : ParseSystemdUnits(unitsText.value_or(""))) {
    if (unit.Load == "not-found") continue;  // referenced, but no such service exists
    std::optional<std::string> unitText = UnitFileText(unit.Unit);
    // An unreadable unit file gives empty text, so the path is empty and PathName stays unset.
    std::string path = UnitExecStart(unitText.value_or(""));
    auto state = fileStates.find(unit.Unit);
    TServiceRow row{ServiceName(unit.Unit),
                    unit.Description.empty() ? ServiceName(unit.Unit) : unit.Description,
                    ServiceStateFromSystemd(unit.Active, unit.Sub),
                    StartModeFromSystemd(state == fileStates.end() ? "" : state->second, unit.Load),
                    path.empty() ? std::nullopt : std::optional<std::string>(path)};
    rows[unit.Unit] = std::move(row);
  }
  // Installed services that systemd has not loaded are stopped.
  for (const auto& [unit, fileState] : fileStates) {
    // Names ending in "@.service" are templates and cannot run by themselves, so only the
    // instances loaded in the first pass appear.
    if (rows.contains(unit) || unit.ends_with("@.service")) continue;
    std::optional<std::string> unitText = UnitFileText(unit);
    std::string description = UnitDescription(unitText.value_or(""));
    std::string path = UnitExecStart(unitText.value_or(""));
    rows[unit] = {ServiceName(unit), description.empty() ? ServiceName(unit) : description,
                  "Stopped", StartModeFromSystemd(fileState, ""),
                  path.empty() ? std::nullopt : std::optional<std::string>(path)};
  }
  std::vector<TServiceRow> result;
  for (auto& [unit, row] : rows) result.push_back(std::move(row));
  return result;
}

std::vector<TServiceRow> InitScriptServices() {
  std::vector<TServiceRow> result;
  std::error_code ec;
  // Errors go to ec instead of throwing: a missing or unreadable kInitScriptDir ends the loop with
  // no rows, and an error mid-walk keeps the rows found so far.
  for (std::filesystem::directory_iterator it(kInitScriptDir, ec), end; !ec && it != end;
       it.increment(ec)) {
    std::string name = it->path().filename().string();
    if (!IsInitScriptService(it->path())) continue;
    // 256 << 10 is 262144 (256 KiB), passed as ReadLocalFile's size argument; a failed read gives
    // empty text, and the script name then serves as the description.
    std::string description =
        InitScriptDescription(ReadLocalFile(it->path(), 256 << 10).value_or(""));
    bool running = InitScriptRunning(kRunDir, name);
    result.push_back({name, description.empty() ? name : description,
                      running ? "Running" : "Stopped",
                      InitScriptStartsAtBoot(name) ? "Auto" : "Manual", it->path().string()});
  }
  // Directory order is unspecified, so rows are sorted by name to match the sorted systemd list.
  std::sort(result.begin(), result.end(), [](const TServiceRow& a, const TServiceRow& b) {
    return CompareText(a.Name, b.Name) < 0;
  });
  return result;
}

}  // namespace

// Uses systemd whenever LocalSystemctl finds systemctl, otherwise the init scripts; the two
// sources are never merged.
std::vector<TWmiObject> LocalServices() {
  std::vector<TServiceRow> rows;
  if (std::optional<std::string> systemctl = LocalSystemctl()) {
    rows = SystemdServices(*systemctl);
  } else {
    rows = InitScriptServices();
  }
  std::vector<TWmiObject> result;
  result.reserve(rows.size());
  for (const TServiceRow& row : rows) result.push_back(ServiceObject(row));
  return result;
}

}  // namespace quenlar
