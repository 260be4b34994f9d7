#pragma once
// The probe: one scan run per launch. TNetProbe owns the run's settings, stores and lists and
// is the log call every part of the run reports through.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "config/quenlar_server_settings.h"
#include "config/reg_settings.h"
#include "discovery/ip_ranges.h"
#include "discovery/ping_results.h"
#include "inventory/machine_info.h"
#include "probe/pools/ping_control_thread.h"
#include "storage/database_stats.h"
#include "util/date_time.h"

namespace quenlar {

class TdmQuenlar_DB;
class TSoftwareDataBase;
class TNIControlThread;
struct TDetailPoolOptions;

class TNetProbe {
 public:
  explicit TNetProbe(bool consoleMode = true);
  ~TNetProbe();
  TNetProbe(const TNetProbe&) = delete;
  TNetProbe& operator=(const TNetProbe&) = delete;

  void UpdateData(bool Discover, bool MonthlyStats);
  void LogMsg(const std::string& Msg, int Level, const std::string& ProcName,
              const std::string& ComputerName);

  // Enumerates every configured discovery source into `Discovered`, logging per source; never
  // raises.
  void GetAllComputers(bool UseADSI, TStringList& Discovered);
  // The computer-name filter of the settings applied to a due list.
  void ApplyNameFilter(TStringList& list) const;

  // The address test the detail workers ask: true while the filter is off, otherwise the range
  // list's verdict. Safe to call from any thread once the run has loaded its settings.
  bool CheckIPFilter(const std::string& address) const;

  // The result handlers the pools call; each holds Lock for its whole body.
  void EnqOnSuccess(const TMachineInfoRec_QS2& record, int Percent, const TPingResults& results);
  void EnqOnFail(const std::string& computer, bool pingSucceeded, const TPingResults& results,
                 const std::string& failureText, int Percent);
  void EnqOnComplete();
  void UserEnqOnSuccess(const TMachineInfoRec_QS2& record, int Percent,
                        const TPingResults& results);
  void UserEnqOnFail(const std::string& computer, bool pingSucceeded, const TPingResults& results,
                     const std::string& failureText, int Percent);
  void UserEnqOnComplete();
  void PingOnSuccessEx(const std::string& host, int Percent, const TICMPReply& reply);
  void AddPingSample(bool success, std::uint32_t milliseconds);
  // Fills the newly created database from the native store at `path`; the probe's own native
  // store is not touched.
  void ImportDrumlaneDB(const std::string& path);

  // The echo the ping pass sends (the ICMP echo unless a test gives another).
  void SetPingEcho(TPingEcho echo) { pingEcho_ = std::move(echo); }
  // Pools of this run that outlived their wait, stopped or waited for and then cut off from
  // the probe; also done by the destructor.
  void StopLatePools();

  bool ConsoleOutput() const { return consoleOutput_; }
  const TqsrRegSettingsRec& RegSettings() const { return regSettings_; }
  const TQuenlarServerSettings& Settings() const { return settings_; }
  const std::string& EventLogPath() const { return eventLogPath_; }
  const TzsDatabaseStats& DatabaseStats() const { return dbStats_; }

 private:
  void DerivePaths();
  void PrintBanner();
  void LoadSettings();
  void LoadAddressFilter();
  bool IncludeOnlyListedComputers();
  void DiscoverComputers();
  void ReportUnknownComputers();
  void TruncateLog();
  void OpenJetDatabase();
  bool LoadNativeDatabase();
  void SaveNativeDatabase();
  void AgeNativeRecords(TDateTime cutOff);
  std::filesystem::path NewJetPath() const;
  void RemoveNewJet() const;
  bool CopyJetTemplate() const;
  bool PublishNewJet(bool replaceEmpty) const;
  void AgeRecords();
  void UpdateStats(TDateTime start);
  void AverageStats();
  void CompactJetDatabase();

  // The passes.
  void SoftwarePass();
  void HardwarePass();
  void UserPass();
  void PingPass();
  void ExecSoftwareProbe();
  void ExecMachineProbe();
  void UserProbe();
  void PingProbe();
  void RunDetailPool(const TStringList& computers, const TDetailPoolOptions& options, bool userPass,
                     int waitMultiple, const std::string& procName);
  void LogWaitResult(bool finished, const std::string& procName, const std::string& prefix);
  void PrepareDueList(TStringList& list);
  void MarkOffline(const std::string& computer, bool jetOnline);
  void WithJet(const std::function<void(TdmQuenlar_DB&)>& write);

  // Serialises store access between the main thread and the pools' result handlers.
  std::recursive_mutex Lock;
  // Keeps a console line and its event record together when threads log at once.
  std::mutex logLock_;

  std::int64_t PingTotalMS = 0;
  std::int32_t PingCount = 0;
  TqsrRegSettingsRec regSettings_;
  TZIPRanges IPRanges;
  TQuenlarServerSettings settings_;

  std::string eventLogPath_;
  std::string statsPath_;
  std::string jetPath_;
  std::string nativePath_;

  bool consoleOutput_ = true;
  bool ConsoleAllocated = false;
  bool UseJet = true;
  bool UseNative = true;
  bool CompactJet = true;
  bool SecurityAccessCheck = false;
  bool eventLogFailureReported_ = false;

  std::unique_ptr<TdmQuenlar_DB> JetDB;
  std::unique_ptr<TSoftwareDataBase> NativeDB;
  TStringList Scratch;
  TStringList Domains;
  TStringList Discovered{true, TDuplicates::Ignore};
  TStringList NewComputers;
  TStringList DueDetail;
  TStringList DueUser;
  TStringList DuePing;
  TStringList Unreachable{true, TDuplicates::Ignore};
  TPingEcho pingEcho_;
  TDateTime passTimer_ = 0;
  std::vector<std::shared_ptr<TNIControlThread>> detailPools_;
  std::vector<std::shared_ptr<TPingControlThread>> pingPools_;
  TzsDatabaseStats dbStats_;
};

}  // namespace quenlar
