/*
 * Manages services through systemd by running systemctl and reading and writing unit files in one
 * unit folder. Find maps a case-insensitive name to the unit systemd knows and reads its state,
 * and nearly every call starts from it. Units whose file this manager keeps (OwnUnitFile) can be
 * created, deleted, reconfigured and have their config read from the file. The system's own units
 * can only be queried, started and stopped. A change to a unit file is followed by "systemctl
 * daemon-reload" so systemd sees it. Start and stop poll through WaitForState until the unit
 * reaches the wanted state or its wait hint runs out.
 */
#include "platform/services/systemd_service_manager.h"

#include <algorithm>
#include <chrono>
#include <optional>
#include <sstream>
#include <vector>

#include "platform/process/execute_program.h"
#include "platform/services/local_service_manager.h"
#include "platform/services/service_account.h"
#include "platform/services/service_database_lock.h"
#include "platform/services/service_files.h"
#include "platform/services/service_unit_text.h"
#include "platform/wmi/local_service_facts.h"
#include "util/clock.h"
#include "util/string_utils.h"

namespace quenlar {

namespace {

namespace fs = std::filesystem;
using namespace service_error;

// With ".service" taking 8 characters, a name may have at most 247.
constexpr std::size_t kMaxUnitName = 255;  // systemd's limit, suffix included
constexpr std::string_view kServiceSuffix = ".service";
constexpr std::uint32_t kAcceptStop = 0x1;
constexpr int kInvalidParameter = 87;
// How often a start or stop looks at the unit's state again while it waits.
constexpr std::chrono::milliseconds kStatePoll{100};

bool IsUnitNameChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ':' ||
         c == '_' || c == '.' || c == '-' || c == '@';
}

// Whether systemd could have a service unit of this name; a template ("getty@") is not a
// service that runs.
bool IsUnitServiceName(const std::string& name) {
  if (name.size() + kServiceSuffix.size() > kMaxUnitName) return false;
  for (char c : name) {
    if (!IsUnitNameChar(c)) return false;
  }
  std::size_t at = name.find('@');
  // An '@' needs text on both sides: "getty@tty1" passes, while "getty@" and "@tty1" do not. Only
  // the first '@' is checked.
  return at == std::string::npos || (at > 0 && at + 1 < name.size());
}

std::string UnitOf(const std::string& name) {
  return name + std::string(kServiceSuffix);
}

// The caller must pass a name ending in ".service"; the suffix's length is cut off without being
// checked.
std::string StemOf(const fs::path& unitFile) {
  std::string fileName = unitFile.filename().string();
  return fileName.substr(0, fileName.size() - kServiceSuffix.size());
}

class TSystemdServiceManager : public TServiceManager {
 public:
  explicit TSystemdServiceManager(TSystemdFolders folders)
      : folders_(std::move(folders)), lock_(folders_.lockFile) {}

  int QueryStatus(const std::string& service, TServiceStatus& status) override {
    status = TServiceStatus{};
    std::string unit;
    // An invalid or unknown name answers 1060 through Find, and a failed systemctl run answers
    // 1722.
    return Find(service, unit, status);
  }

  int QueryConfig(const std::string& service, TServiceConfig& config) override {
    if (!IsValidServiceName(service)) return kInvalidName;
    if (std::optional<fs::path> file = OwnUnitFile(service)) {
      std::optional<TServiceUnit> unit = ParseServiceUnit(ReadWholeFile(*file).value_or(""));
      // A unit file of this manager that does not parse counts as missing. The lookup does not
      // fall back to systemctl.
      if (!unit) return kServiceDoesNotExist;
      config = unit->config;
      if (config.displayName.empty()) config.displayName = StemOf(*file);
      return kSuccess;
    }
    TServiceStatus status;
    std::string unit;
    if (int error = Find(service, unit, status)) return error;
    // A unit of the system: what systemctl tells about it.
    TProgramResult shown = Systemctl({"show", "--property=Description,UnitFileState,LoadState",
                                      "--no-pager", "--", UnitOf(unit)});
    // Only the display name, description, account and start type are filled here. The account of a
    // system unit is always reported as "LocalSystem".
    config = TServiceConfig{};
    config.displayName = unit;
    config.account = "LocalSystem";
    std::istringstream lines(shown.Output);
    std::string unitFileState;
    std::string loadState;
    for (std::string line; std::getline(lines, line);) {
      // Each substr length is the length of its key and '=': "Description=" is 12 characters.
      if (line.starts_with("Description=")) config.description = line.substr(12);
      if (line.starts_with("UnitFileState=")) unitFileState = line.substr(14);
      if (line.starts_with("LoadState=")) loadState = line.substr(10);
    }
    std::string mode = StartModeFromSystemd(unitFileState, loadState);
    // "Auto" maps to automatic and "Disabled" to disabled; any other mode, including an empty one,
    // maps to demand.
    config.startType = mode == "Auto"       ? service_start::kAutomatic
                       : mode == "Disabled" ? service_start::kDisabled
                                            : service_start::kDemand;
    return kSuccess;
  }

  int EnumServices(std::vector<TServiceEntry>& services) override {
    services.clear();
    TProgramResult listed = Systemctl(
        {"list-units", "--type=service", "--all", "--no-legend", "--plain", "--no-pager"});
    if (!listed.Succeeded()) return kRpcServerUnavailable;
    std::istringstream lines(listed.Output);
    for (std::string line; std::getline(lines, line);) {
      std::istringstream words(line);
      std::string unit, load, active, sub, description;
      // Each line is "UNIT LOAD ACTIVE SUB DESCRIPTION…". The first four are single words, and the
      // rest of the line is the description, trimmed below.
      if (!(words >> unit >> load >> active >> sub) || !unit.ends_with(kServiceSuffix)) continue;
      std::getline(words, description);
      std::string name = StemOf(unit);
      // Template names and units systemd only references (load state "not-found") are left out,
      // matching what Find accepts.
      if (!IsUnitServiceName(name) || load == "not-found") continue;
      TServiceEntry entry{name, Trim(description), {}};
      entry.status.currentState = ServiceStateCode(ServiceStateFromSystemd(active, sub));
      entry.status.controlsAccepted =
          entry.status.currentState == service_state::kRunning ? kAcceptStop : 0;
      TServiceConfig config;
      // For units of this manager, the display name comes from the unit file instead of systemd's
      // description.
      if (OwnUnitFile(name) && QueryConfig(name, config) == kSuccess) {
        entry.displayName = config.displayName;
      }
      services.push_back(std::move(entry));
    }
    std::sort(services.begin(), services.end(),
              [](const auto& a, const auto& b) { return LowerCase(a.name) < LowerCase(b.name); });
    return kSuccess;
  }

  int CreateService(const std::string& service, const TServiceConfig& config) override {
    // The name must be valid both as a service name and as a systemd unit name, so a name systemd
    // could not load is refused before any file is written.
    if (!IsValidServiceName(service) || !IsUnitServiceName(service)) return kInvalidName;
    if (!fs::path(config.binaryPath).is_absolute()) return kInvalidParameter;
    TServiceAccount account;
    if (int error = ResolveServiceAccount(config.account, account)) return error;
    if (OwnUnitFile(service)) return kServiceExists;
    TServiceStatus status;
    std::string unit;
    int found = Find(service, unit, status);
    if (found == kSuccess) return kServiceExists;
    // An error other than "does not exist", such as 1722 when systemctl could not be asked, is
    // passed on instead of creating the unit.
    if (found != kServiceDoesNotExist) return found;

    TServiceConfig stored = config;
    if (stored.displayName.empty()) stored.displayName = service;
    fs::path file = folders_.unitDir / UnitOf(service);
    std::string error;
    if (!WriteFileAtomically(file, ComposeServiceUnit(service, stored, account.user), error)) {
      return kAccessDenied;
    }
    // The unit is applied by reloading systemd and then enabling or disabling it. If either step
    // fails, the file is removed and the call answers 1722.
    if (!Systemctl({"daemon-reload"}).Succeeded() || !ApplyStartType(service, stored.startType)) {
      std::error_code ec;
      fs::remove(file, ec);
      return kRpcServerUnavailable;
    }
    return kSuccess;
  }

  int DeleteService(const std::string& service) override {
    if (!IsValidServiceName(service)) return kInvalidName;
    std::optional<fs::path> file = OwnUnitFile(service);
    if (!file) return NotOwnUnit(service);
    // The unit name comes from the file's stem, so it keeps the case the unit was created with,
    // whatever case the caller used.
    std::string unit = UnitOf(StemOf(*file));
    // Stop and disable may fail for a unit that is not running or not enabled, and their results
    // are not checked. Deletion goes on either way.
    Systemctl({"stop", "--", unit});
    Systemctl({"disable", "--", unit});
    std::error_code ec;
    if (!fs::remove(*file, ec) && ec) return kAccessDenied;
    Systemctl({"daemon-reload"});
    return kSuccess;
  }

  int StartService(const std::string& service) override {
    if (!IsValidServiceName(service)) return kInvalidName;
    TServiceStatus status;
    std::string unit;
    if (int error = Find(service, unit, status)) return error;
    if (lock_.HeldByAnother()) return kServiceDatabaseLocked;
    TServiceConfig config;
    // Only units of this manager have a start type to honour; the system's own units are started
    // whatever systemd says about enabling.
    if (OwnUnitFile(unit) && QueryConfig(unit, config) == kSuccess &&
        config.startType == service_start::kDisabled) {
      return kServiceDisabled;
    }
    if (status.currentState == service_state::kRunning) return kServiceAlreadyRunning;
    if (!Systemctl({"start", "--", UnitOf(unit)}).Succeeded()) return kServiceRequestTimeout;
    // For a system unit, `config` stays default-constructed, so the wait uses the wait hint
    // TServiceConfig starts with.
    return WaitForState(unit, service_state::kRunning, config.waitHintMs, status)
               ? kSuccess
               : kServiceRequestTimeout;
  }

  int StopService(const std::string& service, TServiceStatus& status) override {
    status = TServiceStatus{};
    if (!IsValidServiceName(service)) return kInvalidName;
    std::string unit;
    if (int error = Find(service, unit, status)) return error;
    // Only a stopped unit answers 1062. A unit in any other state is asked to stop.
    if (status.currentState == service_state::kStopped) return kServiceNotActive;
    TServiceConfig config;
    if (OwnUnitFile(unit)) QueryConfig(unit, config);
    if (!Systemctl({"stop", "--", UnitOf(unit)}).Succeeded()) return kServiceRequestTimeout;
    return WaitForState(unit, service_state::kStopped, config.waitHintMs, status)
               ? kSuccess
               : kServiceRequestTimeout;
  }

  int ChangeServiceAccount(const std::string& service, const std::string& accountName,
                           const std::string&) override {
    if (!IsValidServiceName(service)) return kInvalidName;
    std::optional<fs::path> file = OwnUnitFile(service);
    if (!file) return NotOwnUnit(service);
    TServiceAccount account;
    if (int error = ResolveServiceAccount(accountName, account)) return error;
    std::optional<TServiceUnit> unit = ParseServiceUnit(ReadWholeFile(*file).value_or(""));
    if (!unit) return kServiceDoesNotExist;
    std::string name = unit->name.empty() ? StemOf(*file) : unit->name;
    std::string error;
    // The rewritten file has a User= line for the new Linux user, or none for root. QueryConfig
    // then reports that user, or "LocalSystem", as the account.
    if (!WriteFileAtomically(*file, ComposeServiceUnit(name, unit->config, account.user), error)) {
      return kAccessDenied;
    }
    // The file is already rewritten when daemon-reload fails, so 1722 here does not mean the
    // change was undone.
    return Systemctl({"daemon-reload"}).Succeeded() ? kSuccess : kRpcServerUnavailable;
  }

  int LockDatabase() override { return lock_.Lock(); }
  int UnlockDatabase() override { return lock_.Unlock(); }

 private:
  // Runs the systemctl at folders_.systemctl. Callers decide whether its exit status matters.
  TProgramResult Systemctl(const std::vector<std::string>& args) const {
    return ExecuteProgram(folders_.systemctl, args);
  }

  // What a change to a unit this manager did not create answers: 5 when systemd has it (the
  // system's own units are not the product's to change), otherwise why it was not found.
  int NotOwnUnit(const std::string& service) const {
    TServiceStatus status;
    std::string unit;
    int found = Find(service, unit, status);
    // For example, deleting a system unit answers 5, and deleting a name systemd does not know
    // answers 1060.
    return found == kSuccess ? kAccessDenied : found;
  }

  // The file of a unit this manager created, the name compared without letter case.
  std::optional<fs::path> OwnUnitFile(const std::string& service) const {
    if (!IsValidServiceName(service)) return std::nullopt;
    return FindServiceFile(folders_.unitDir, service, kServiceSuffix);
  }

  // The unit name (without suffix) systemd knows the service by, and its status; 1060 when
  // there is none, 1722 when systemctl could not be asked. systemd's names keep their case,
  // Windows' do not: a unit of this manager first, then the name as given, then the
  // lower-case name most units use.
  int Find(const std::string& service, std::string& unit, TServiceStatus& status) const {
    if (!IsValidServiceName(service)) return kServiceDoesNotExist;
    std::vector<std::string> candidates;
    // The stem of this manager's unit file goes first, and only when its case differs from the
    // name given. For "Apache2" with no such file, "Apache2" is tried, then "apache2".
    if (std::optional<fs::path> file = OwnUnitFile(service); file && StemOf(*file) != service) {
      candidates.push_back(StemOf(*file));
    }
    candidates.push_back(service);
    if (std::string lower = LowerCase(service); lower != service) candidates.push_back(lower);
    for (const std::string& name : candidates) {
      // A candidate that could not be a service unit name is skipped, not counted as an error.
      if (!IsUnitServiceName(name)) continue;
      std::optional<std::string> output = ExecuteProgramOutput(
          {"show", "--property=LoadState,ActiveState,SubState", "--no-pager", "--", UnitOf(name)});
      // A failed systemctl run gives empty text to ParseSystemdShow. When that yields no state,
      // the whole lookup answers 1722 without trying the other candidates.
      std::optional<TSystemdUnitState> state = ParseSystemdShow(output.value_or(""));
      if (!state) return kRpcServerUnavailable;
      // A unit that is only referenced (not-found) is no service; a masked one still exists.
      if (state->Load == "not-found") continue;
      status.currentState = ServiceStateCode(ServiceStateFromSystemd(state->Active, state->Sub));
      status.controlsAccepted = status.currentState == service_state::kRunning ? kAcceptStop : 0;
      unit = name;
      return kSuccess;
    }
    return kServiceDoesNotExist;
  }

  std::optional<std::string> ExecuteProgramOutput(const std::vector<std::string>& args) const {
    TProgramResult result = Systemctl(args);
    // A failure gives nothing instead of partial output.
    if (!result.Succeeded()) return std::nullopt;
    return result.Output;
  }

  bool ApplyStartType(const std::string& name, std::uint32_t startType) const {
    // Any start type above kAutomatic, demand or disabled, disables the unit; the lower ones
    // enable it to start at boot.
    bool atBoot = startType <= service_start::kAutomatic;
    return Systemctl({atBoot ? "enable" : "disable", "--", UnitOf(name)}).Succeeded();
  }

  // Looks at the unit until it reaches `state` or the wait hint has passed.
  bool WaitForState(const std::string& unit, std::uint32_t state, std::uint32_t waitHintMs,
                    TServiceStatus& status) const {
    // The state is checked before the deadline, so a wait hint of 0 looks once. With 250 ms, it
    // looks at about 0, 100, 200 and 300 ms and then gives up. If Find fails while waiting, the
    // wait counts as failed.
    auto deadline = DeadlineAfter(MonotonicNow(), std::chrono::milliseconds(waitHintMs));
    while (true) {
      std::string found;
      if (Find(unit, found, status) != kSuccess) return false;
      if (status.currentState == state) return true;
      if (MonotonicNow() >= deadline) return false;
      SleepFor(kStatePoll);
    }
  }

  TSystemdFolders folders_;
  TServiceDatabaseLock lock_;
};

}  // namespace

std::unique_ptr<TServiceManager> MakeSystemdServiceManager(TSystemdFolders folders) {
  return std::make_unique<TSystemdServiceManager>(std::move(folders));
}

}  // namespace quenlar
