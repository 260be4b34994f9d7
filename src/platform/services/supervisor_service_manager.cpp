/*
 * Runs services as detached processes tracked through files in the records folder. Each call finds
 * the record by name with FindRecord, parses it with ParseServiceUnit, and derives state from the
 * pid file through RunningPid, which counts a process as running only while it still runs the
 * recorded program. Nothing is kept in memory between calls: the record, pid and journal files
 * beside each other are the only shared state, so every call sees what earlier calls or other
 * processes left on disk. TServiceDatabaseLock on ".lock" is taken by LockDatabase, and
 * StartService refuses while another holder has it.
 */
#include "platform/services/supervisor_service_manager.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <optional>

#include "platform/process/detached_process.h"
#include "platform/services/local_init_system.h"
#include "platform/services/local_service_manager.h"
#include "platform/services/service_account.h"
#include "platform/services/service_database_lock.h"
#include "platform/services/service_files.h"
#include "platform/services/service_unit_text.h"
#include "platform/services/supervised_process.h"
#include "util/string_utils.h"

namespace quenlar {

namespace {

namespace fs = std::filesystem;
using namespace service_error;

constexpr std::string_view kRecordSuffix = ".service";
// The only control this manager offers a running service is stop.
constexpr std::uint32_t kAcceptStop = 0x1;
// How long a started program must live to count as started: one that ends within this time
// (or its wait hint, when shorter) failed to start.
constexpr std::chrono::milliseconds kStartSettle{1000};
// Windows system error codes that service_error does not name: "file not found" and "invalid
// parameter".
constexpr int kFileNotFound = 2;
constexpr int kInvalidParameter = 87;

// A service the supervisor keeps: its record file and what the record says.
struct TRecord {
  // The X-Quenlar-Name of the record, or the file stem when the record has none.
  std::string name;  // as created
  fs::path file;
  TServiceConfig config;
};

class TSupervisorServiceManager : public TServiceManager {
 public:
  // lock_ is initialised from folders_, which works only because folders_ is declared before
  // lock_.
  explicit TSupervisorServiceManager(TSupervisorFolders folders)
      : folders_(std::move(folders)), lock_(folders_.records / ".lock") {}

  int QueryStatus(const std::string& service, TServiceStatus& status) override {
    // Status is reset first, so every failing return reports a stopped service with no controls.
    status = TServiceStatus{};
    if (!IsValidServiceName(service)) return kServiceDoesNotExist;
    if (std::optional<TRecord> record = FindRecord(service)) {
      status = StatusOf(*record);
      return kSuccess;
    }
    // The init scripts of the system are services too, though not the supervisor's to manage.
    for (const std::string& name : {service, LowerCase(service)}) {
      if (!IsInitScriptService(folders_.initScriptDir / name)) continue;
      if (InitScriptRunning(folders_.runDir, name)) {
        status.currentState = service_state::kRunning;
        status.controlsAccepted = kAcceptStop;
      }
      return kSuccess;
    }
    return kServiceDoesNotExist;
  }

  int QueryConfig(const std::string& service, TServiceConfig& config) override {
    // Unlike QueryStatus, an invalid name answers 123 here rather than 1060, and init scripts have
    // no configuration.
    if (!IsValidServiceName(service)) return kInvalidName;
    std::optional<TRecord> record = FindRecord(service);
    if (!record) return kServiceDoesNotExist;
    config = record->config;
    return kSuccess;
  }

  int EnumServices(std::vector<TServiceEntry>& services) override {
    services.clear();
    std::error_code ec;
    // A directory error ends the listing early and still answers success. Files without the
    // ".service" extension and records that do not parse are skipped without a word.
    for (fs::directory_iterator it(folders_.records, ec), end; !ec && it != end; it.increment(ec)) {
      if (it->path().extension() != kRecordSuffix) continue;
      std::optional<TRecord> record = ReadRecord(it->path());
      if (!record) continue;
      services.push_back({record->name, record->config.displayName, StatusOf(*record)});
    }
    std::sort(services.begin(), services.end(),
              [](const auto& a, const auto& b) { return LowerCase(a.name) < LowerCase(b.name); });
    return kSuccess;
  }

  int CreateService(const std::string& service, const TServiceConfig& config) override {
    if (!IsValidServiceName(service)) return kInvalidName;
    if (!fs::path(config.binaryPath).is_absolute()) return kInvalidParameter;
    TServiceAccount account;
    if (int error = ResolveServiceAccount(config.account, account)) return error;
    if (int error = CheckAccountUsable(account)) return error;
    TServiceStatus existing;
    // QueryStatus also answers for init scripts, so a service cannot be created under an init
    // script's name.
    if (QueryStatus(service, existing) == kSuccess) return kServiceExists;
    TServiceConfig stored = config;
    if (stored.displayName.empty()) stored.displayName = service;
    // The file is named after the name as given, and that name is also written into the record as
    // X-Quenlar-Name.
    return WriteRecord(folders_.records / (service + std::string(kRecordSuffix)), service, stored,
                       account);
  }

  int DeleteService(const std::string& service) override {
    if (!IsValidServiceName(service)) return kInvalidName;
    std::optional<TRecord> record = FindRecord(service);
    if (!record) return kServiceDoesNotExist;
    pid_t pid = RunningPid(*record);
    // A running service is stopped first, with its wait hint as the time limit. When it outlives
    // that, the record stays and the call answers 1053.
    if (pid > 0 && !StopProcess(pid, std::chrono::milliseconds(record->config.waitHintMs))) {
      return kServiceRequestTimeout;
    }
    std::error_code ec;
    fs::remove(PidFile(*record), ec);
    // The journal stays: what the service wrote is still worth reading after it is gone.
    if (!fs::remove(record->file, ec) && ec) return kAccessDenied;
    return kSuccess;
  }

  int StartService(const std::string& service) override {
    if (!IsValidServiceName(service)) return kInvalidName;
    std::optional<TRecord> record = FindRecord(service);
    if (!record) return kServiceDoesNotExist;
    // Only a lock held by another holder blocks the start; a holder of this lock may still start
    // services.
    if (lock_.HeldByAnother()) return kServiceDatabaseLocked;
    if (record->config.startType == service_start::kDisabled) return kServiceDisabled;
    if (RunningPid(*record) > 0) return kServiceAlreadyRunning;
    TServiceAccount account;
    if (int error = ResolveServiceAccount(record->config.account, account)) return error;
    if (int error = CheckAccountUsable(account)) return error;

    // A program that is missing or may not run fails as on Windows, with the reason.
    if (::access(record->config.binaryPath.c_str(), F_OK) != 0) return kFileNotFound;
    if (::access(record->config.binaryPath.c_str(), X_OK) != 0) return kAccessDenied;
    std::string error;
    pid_t pid = Spawn(*record, account, error);
    if (pid <= 0) return kServiceRequestTimeout;
    std::string pidText = std::to_string(pid) + "\n";
    // A process whose pid could not be recorded could never be found or stopped later, so it is
    // stopped right away.
    if (!WriteFileAtomically(PidFile(*record), pidText, error)) {
      StopProcess(pid, std::chrono::milliseconds(record->config.waitHintMs));
      return kAccessDenied;
    }
    // For example, a wait hint of 300 ms waits 300 ms and one of 5000 ms waits 1000 ms. A hint of
    // 0 does not wait, and only the ProcessRunsProgram check remains.
    auto settle = std::min(kStartSettle, std::chrono::milliseconds(record->config.waitHintMs));
    // The start fails when the process ended within the settle time or runs another program by
    // then. Its pid file is removed so the service reads as stopped.
    if (WaitForProcessEnd(pid, settle) || !ProcessRunsProgram(pid, record->config.binaryPath)) {
      std::error_code ec;
      fs::remove(PidFile(*record), ec);
      return kServiceRequestTimeout;
    }
    return kSuccess;
  }

  int StopService(const std::string& service, TServiceStatus& status) override {
    status = TServiceStatus{};
    if (!IsValidServiceName(service)) return kInvalidName;
    std::optional<TRecord> record = FindRecord(service);
    if (!record) return kServiceDoesNotExist;
    pid_t pid = RunningPid(*record);
    std::error_code ec;
    if (pid <= 0) {
      // RunningPid returns 0 both when there is no pid file and when its process runs something
      // else.
      fs::remove(PidFile(*record), ec);  // a stale pid file names nothing of ours
      return kServiceNotActive;
    }
    if (!StopProcess(pid, std::chrono::milliseconds(record->config.waitHintMs))) {
      // The process is still alive, so it is reported as stopping rather than stopped, and its pid
      // file is kept.
      status = StatusOf(*record);
      status.currentState = service_state::kStopPending;
      return kServiceRequestTimeout;
    }
    fs::remove(PidFile(*record), ec);
    // The pid file was just removed, so this reports a stopped service.
    status = StatusOf(*record);
    return kSuccess;
  }

  int ChangeServiceAccount(const std::string& service, const std::string& accountName,
                           const std::string&) override {
    if (!IsValidServiceName(service)) return kInvalidName;
    std::optional<TRecord> record = FindRecord(service);
    if (!record) return kServiceDoesNotExist;
    TServiceAccount account;
    if (int error = ResolveServiceAccount(accountName, account)) return error;
    if (int error = CheckAccountUsable(account)) return error;
    record->config.account = accountName;
    // The record keeps the account name as given, while User= gets the Linux user it resolved to.
    return WriteRecord(record->file, record->name, record->config, account);
  }

  int LockDatabase() override { return lock_.Lock(); }
  int UnlockDatabase() override { return lock_.Unlock(); }

 private:
  // The stem comes from cutting the suffix's length off the file name, so `file` must end in
  // ".service", as it does for EnumServices and FindRecord.
  std::optional<TRecord> ReadRecord(const fs::path& file) const {
    std::optional<std::string> text = ReadWholeFile(file);
    if (!text) return std::nullopt;
    std::optional<TServiceUnit> unit = ParseServiceUnit(*text);
    if (!unit) return std::nullopt;
    std::string fileName = file.filename().string();
    std::string name = unit->name;
    if (name.empty()) name = fileName.substr(0, fileName.size() - kRecordSuffix.size());
    if (unit->config.displayName.empty()) unit->config.displayName = name;
    return TRecord{name, file, unit->config};
  }

  std::optional<TRecord> FindRecord(const std::string& service) const {
    std::optional<fs::path> file = FindServiceFile(folders_.records, service, kRecordSuffix);
    if (!file) return std::nullopt;
    return ReadRecord(*file);
  }

  int WriteRecord(const fs::path& file, const std::string& name, const TServiceConfig& config,
                  const TServiceAccount& account) const {
    std::error_code ec;
    // Creates the records folder on first use. Its error is ignored because the following write
    // reports any failure.
    fs::create_directories(folders_.records, ec);
    std::string error;
    if (!WriteFileAtomically(file, ComposeServiceUnit(name, config, account.user), error)) {
      return kAccessDenied;
    }
    return kSuccess;
  }

  // replace_extension swaps only the last extension: ".../a.b.service" gives ".../a.b.pid", so
  // names containing dots keep them.
  static fs::path SiblingFile(const TRecord& record, std::string_view suffix) {
    fs::path file = record.file;
    return file.replace_extension(suffix);
  }
  static fs::path PidFile(const TRecord& record) { return SiblingFile(record, ".pid"); }
  static fs::path JournalFile(const TRecord& record) { return SiblingFile(record, ".log"); }

  // The recorded process while it runs the service's program; 0 otherwise.
  static pid_t RunningPid(const TRecord& record) {
    // A missing or invalid pid file gives 0, which ProcessRunsProgram rejects as at most 1.
    pid_t pid = ReadPidFile(PidFile(record));
    return ProcessRunsProgram(pid, record.config.binaryPath) ? pid : 0;
  }

  // Only "running" or "stopped" can come out of this; the pending states never do.
  static TServiceStatus StatusOf(const TRecord& record) {
    TServiceStatus status;
    if (RunningPid(record) > 0) {
      status.currentState = service_state::kRunning;
      status.controlsAccepted = kAcceptStop;
    }
    return status;
  }

  static pid_t Spawn(const TRecord& record, const TServiceAccount& account, std::string& error) {
    const TServiceConfig& config = record.config;
    // Only a root process can switch users. Otherwise, or for a system account, the program runs
    // as this process's own user. Either way, its output is appended to the journal file.
    if (::geteuid() == 0 && !account.system) {
      return StartDetachedAs(config.binaryPath, config.arguments, JournalFile(record),
                             {account.uid, account.gid, account.user, account.home}, error);
    }
    return StartDetached(config.binaryPath, config.arguments, JournalFile(record), error);
  }

  TSupervisorFolders folders_;
  TServiceDatabaseLock lock_;
};

}  // namespace

std::unique_ptr<TServiceManager> MakeSupervisorServiceManager(TSupervisorFolders folders) {
  return std::make_unique<TSupervisorServiceManager>(std::move(folders));
}

}  // namespace quenlar
