#pragma once
// The probe: one scan run per launch. TNetProbe owns the run's settings, stores and lists and
// is the log call every part of the run reports through.
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "config/quenlar_server_settings.h"
#include "config/reg_settings.h"
#include "discovery/ip_ranges.h"
#include "storage/database_stats.h"
#include "util/date_time.h"

namespace quenlar {

class TdmQuenlar_DB;
class TSoftwareDataBase;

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
  bool CreateJetFromTemplate(bool replaceEmpty);
  void AgeRecords();
  void UpdateStats(TDateTime start);
  void AverageStats();
  void CompactJetDatabase();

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
  TzsDatabaseStats dbStats_;
};

}  // namespace quenlar
