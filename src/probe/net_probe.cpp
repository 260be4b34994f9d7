/*
 * Runs one scan for the probe. TNetProbe reads the machine settings at construction and derives
 * the data-file paths from the data directory. UpdateData then drives a fixed order of steps:
 * settings, address filter, Jet database, native store, computer list, the scanning passes,
 * ageing, saving, statistics, log truncation and compaction. Store calls are made under Lock, and
 * LogMsg sends each message to the console and the event log. A new Jet database is built under a
 * temporary name and gets its final name only once it is complete.
 */
#include "probe/net_probe.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>

#include "config/data_file_path.h"
#include "discovery/computer_discovery.h"
#include "discovery/ip_ranges.h"
#include "discovery/name_filter.h"
#include "logging/console_log.h"
#include "logging/log_event.h"
#include "platform/console/console.h"
#include "platform/files/local_path.h"
#include "platform/system/program_info.h"
#include "probe/native_stats.h"
#include "probe/probe_banner.h"
#include "probe/timing_text.h"
#include "storage/event_log.h"
#include "storage/jet/dm_quenlar_db.h"
#include "storage/native/software_database.h"
#include "storage/stats/stats_log.h"
#include "util/clock.h"
#include "util/display_text.h"
#include "util/rounding.h"
#include "util/string_utils.h"

namespace quenlar {

namespace {
// Procedure name attached to most of the run's log messages.
constexpr const char* kUpdateData = "TNetProbe.UpdateData";
constexpr std::int32_t kMinLogSizeMB = 1;
// Ends a run early without the "Update Terminated" report.
struct TRunEnded {};

// True only for an existing regular file of zero bytes; a missing file or any file-system error
// gives false.
bool IsEmptyFile(const std::filesystem::path& path) {
  std::error_code error;
  return std::filesystem::is_regular_file(path, error) &&
         std::filesystem::file_size(path, error) == 0 && !error;
}
}  // namespace

TNetProbe::TNetProbe(bool consoleMode) : consoleOutput_(consoleMode) {
  // Without a usable standard output the run goes on and logs to the event log alone.
  if (consoleOutput_ && !ConsoleAvailable()) consoleOutput_ = false;
  try {
    // An error logged here reaches the console only, because DerivePaths has not yet set the event
    // log path.
    ReadRegSettings(regSettings_);
  } catch (const std::exception& error) {
    // A damaged machine-wide hive leaves no data directory; the run then ends at its settings.
    LogMsg(DescribeException(error), log_level::kError, "TNetProbe.create", "");
  }
  DerivePaths();
  LogMsg("", log_level::kSpacer, "", "");
  LogMsg(ProgramFileName() + " " + ProgramFileVersion(), log_level::kNotice, "TNetProbe.create",
         "");
  // Both stores start enabled; OpenJetDatabase may later switch UseJet off.
  UseJet = true;
  CompactJet = true;
  UseNative = true;
  JetDB = std::make_unique<TdmQuenlar_DB>();
  // The callback captures this, so Jet's messages share the probe's console and event log; the
  // destructor resets JetDB before the probe is gone.
  JetDB->OnLog = [this](const std::string& msg, int level, const std::string& procName,
                        const std::string& computerName) {
    LogMsg(msg, level, procName, computerName);
  };
}

TNetProbe::~TNetProbe() {
  // No pool may call back into a probe that is going away.
  StopLatePools();
  LogMsg("Destroy : " + ProgramFileName() + " " + ProgramFileVersion(), log_level::kDebug,
         "TNetProbe.destroy", "");
  // The stores are destroyed explicitly, native first, after the pools have stopped.
  NativeDB.reset();
  JetDB.reset();
}

void TNetProbe::DerivePaths() {
  // An unset data directory would put the files at the file-system root; leave them unset.
  if (regSettings_.DataDir.empty()) return;
  const std::string& dir = regSettings_.DataDir;
  // Example: DataDir "/var/q" gives "/var/q/Skarvo.evt", "/var/q/ScanStats.dat" and
  // "/var/q/qsr.mdb".
  eventLogPath_ = dir + "/Skarvo.evt";
  statsPath_ = dir + "/ScanStats.dat";
  jetPath_ = dir + "/qsr.mdb";
}

void TNetProbe::LogMsg(const std::string& Msg, int Level, const std::string& ProcName,
                       const std::string& ComputerName) {
  // The record is built before logLock_ is taken; only the console write and the file append are
  // serialised.
  TDateTime now = Now();
  TzsEventRecord record =
      MakeEventRecord(Msg, Level, now, ProgramFileName(), ProcName, ComputerName);
  std::lock_guard guard(logLock_);
  // The console is written before the Verbose check, so debug lines always appear there.
  if (consoleOutput_) {
    if (Level == log_level::kSpacer) {
      WritePlainLine("");
    } else {
      // Texts from remote computers must never steer the terminal; the event log keeps them as
      // they are. Multi-line messages keep their line breaks.
      WriteConsoleLogLine(
          Level, EscapeControlChars(
                     FormatConsoleLogLine(now, record.Message, ProcName, ComputerName), true));
    }
  }
  // Spacers go to the console only, debug records reach the event log only with Verbose, and
  // without a path nothing is stored.
  if (Level == log_level::kSpacer) return;
  if (Level == log_level::kDebug && !settings_.Verbose) return;
  if (eventLogPath_.empty()) return;
  try {
    AppendEventRecord(record, eventLogPath_);
  } catch (const std::exception& error) {
    // The log must never stop the run; say once why records are missing.
    if (!eventLogFailureReported_) {
      eventLogFailureReported_ = true;
      std::fprintf(stderr, "%s\n", DescribeException(error).c_str());
    }
  }
}

void TNetProbe::PrintBanner() {
  for (const auto& line : ProbeBannerLines()) {
    // Falls back to plain text when the coloured write fails.
    if (!WriteColoredLine(line, console_color::kBrightYellow)) WritePlainLine(line);
  }
  WritePlainLine("");
}

void TNetProbe::LoadSettings() {
  // Without a data directory there is no settings file and nothing may be written anywhere: a
  // relative path would land in whatever folder the probe was started from.
  if (regSettings_.DataDir.empty()) throw Exception("Setting file not found : \"/qsr.ini\"");
  // JoinDataFile decides whether DataFile is a file name inside the data directory and, if so,
  // builds nativePath_.
  settings_.LoadSettings(regSettings_.DataDir + "/qsr.ini");
  if (!JoinDataFile(regSettings_.DataDir, settings_.DataFile, nativePath_)) {
    const TQuenlarServerSettings defaults;
    LogMsg("The DataFile setting \"" + EchoText(settings_.DataFile) +
               "\" is not a file name in the data directory, using \"" + defaults.DataFile +
               "\" instead.",
           log_level::kError, kUpdateData, "");
    // The default DataFile is joined in place of the rejected one.
    JoinDataFile(regSettings_.DataDir, defaults.DataFile, nativePath_);
  }
}

void TNetProbe::LoadAddressFilter() {
  // A bad entry raises the range list's own message, which ends the run before any store opens.
  IPRanges.LoadFromList(settings_.IPRanges);
  IPRanges.SetInclude(settings_.IPRangesInclude);
  if (!settings_.IPRangesEnable) return;
  if (IPRanges.Count() == 0) {
    LogMsg("IP filter is enabled but there are no IP ranges specified.", log_level::kWarning,
           kUpdateData, "");
    return;
  }
  const char* mode = settings_.IPRangesInclude ? "INCLUDE" : "EXCLUDE";
  TStringList ranges;
  IPRanges.GetRanges(ranges);
  for (const auto& range : ranges) {
    LogMsg(std::string(mode) + " IP range [" + range + "]", log_level::kInfo, kUpdateData, "");
  }
}

bool TNetProbe::IncludeOnlyListedComputers() {
  // List-only mode needs the list enabled and used for inclusion; with an exclude file, discovery
  // stays on.
  if (!settings_.ComputerListEnabled || settings_.UseExcludeFile) return false;
  LogMsg("Filter by Computer Names set to only scan listed computers, Discovery disabled.",
         log_level::kDebug, kUpdateData, "");
  // The configured names become the scan list as given: unsorted, with duplicates kept.
  NewComputers.Assign(settings_.ComputerIncludeExcludeList);
  NewComputers.SetSorted(false);
  NewComputers.SetDuplicates(TDuplicates::Accept);
  ReportUnknownComputers();
  return true;
}

void TNetProbe::DiscoverComputers() {
  LogMsg("Discovery - scanning for new nodes.", log_level::kNotice, kUpdateData, "");
  Domains.Assign(settings_.Domains);
  // This reaches UpdateData's handler and ends the run with "Update Terminated".
  if (Domains.Empty()) throw Exception("No domains configured");
  LogMsg("Configured domain(s) :\r\n" + Domains.Text(), log_level::kDebug, kUpdateData, "");
  GetAllComputers(settings_.UseADSI, Discovered);
  if (Discovered.Empty()) LogMsg("No computers found", log_level::kWarning, kUpdateData, "");
  // Discovered names are appended to whatever NewComputers already holds.
  NewComputers.AddStrings(Discovered);
  ReportUnknownComputers();
}

void TNetProbe::ReportUnknownComputers() {
  {
    // Scratch is shared, so it is filled under Lock from whichever store is active.
    std::lock_guard guard(Lock);
    Scratch.Clear();
    if (UseJet) {
      JetDB->GetActiveComputers(Scratch);
    } else {
      NativeDB->ComputersGetActive(Scratch);
    }
  }
  // Whatever NewComputers holds after RemoveListed has been given the active names is counted and
  // logged as unknown.
  RemoveListed(Scratch, NewComputers);
  LogMsg(IntToStr(static_cast<std::int64_t>(NewComputers.Count())) + " unknown computer(s) found.",
         log_level::kInfo, kUpdateData, "");
  for (const std::string& name : NewComputers) {
    LogMsg("Unknown computer \"" + name + "\"", log_level::kDebug, kUpdateData, name);
  }
}

void TNetProbe::GetAllComputers(bool UseADSI, TStringList& discovered) {
  quenlar::GetAllComputers(
      Domains, UseADSI, discovered,
      [this](const std::string& msg, int level, const std::string& procName,
             const std::string& computer) { LogMsg(msg, level, procName, computer); });
}

void TNetProbe::ApplyNameFilter(TStringList& list) const {
  quenlar::ApplyNameFilter(settings_.ComputerListEnabled, settings_.UseExcludeFile,
                           settings_.ComputerIncludeExcludeList, list);
}

bool TNetProbe::CheckIPFilter(const std::string& address) const {
  // A disabled filter accepts every address.
  return !settings_.IPRangesEnable || IPRanges.IsInRange(address);
}

void TNetProbe::TruncateLog() {
  // The console offers no size below 1 MB; a smaller value (0 would empty the log on every run)
  // keeps 1 MB.
  std::int32_t sizeMB = std::max<std::int32_t>(settings_.MaxLogSize, kMinLogSizeMB);
  LogMsg("Truncating Event Log to " + IntToStr(sizeMB) + " MB.", log_level::kDebug, kUpdateData,
         "");
  // Example: 1 MB gives 1048576 / 552 = 1899 by integer division, the figure passed to
  // TruncateEventLog.
  std::int64_t keep = (static_cast<std::int64_t>(sizeMB) * 1048576) / 552;
  // Without a data directory there is no event log to truncate.
  if (!eventLogPath_.empty()) TruncateEventLog(keep, eventLogPath_);
}

// A new database is built beside its final name, from a copy of the template, and takes that
// name only once it is upgraded and filled: a run that ends half-way leaves no half-made
// database that the next run would take for a finished one.
std::filesystem::path TNetProbe::NewJetPath() const {
  // "qsr.mdb" becomes "qsr.mdb.new".
  auto path = ToLocalPath(jetPath_);
  path += ".new";
  return path;
}

void TNetProbe::RemoveNewJet() const {
  std::error_code error;
  // A journal left by an earlier attempt would be rolled into the fresh copy.
  for (const char* suffix : {"", "-journal", "-wal", "-shm"}) {
    auto file = NewJetPath();
    file += suffix;
    std::filesystem::remove(file, error);
  }
}

bool TNetProbe::CopyJetTemplate() const {
  // Leftovers of an earlier attempt are removed first, so the copy starts fresh.
  RemoveNewJet();
  std::error_code error;
  std::filesystem::copy_file(ToLocalPath(regSettings_.JetDB), NewJetPath(),
                             std::filesystem::copy_options::overwrite_existing, error);
  return !error;
}

// The finished database appears at its path whole or not at all, and never replaces a file
// that is already there (an empty one holds nothing and may be replaced).
bool TNetProbe::PublishNewJet(bool replaceEmpty) const {
  auto target = ToLocalPath(jetPath_);
  auto temp = NewJetPath();
  // rename swaps an empty target for the new file in one step, while link fails when the target
  // exists, so an existing database is kept. The temporary name is removed either way, so the data
  // survives only under the target and only when publishing succeeded.
  bool published = replaceEmpty && IsEmptyFile(target) ? rename(temp.c_str(), target.c_str()) == 0
                                                       : link(temp.c_str(), target.c_str()) == 0;
  RemoveNewJet();
  return published;
}

void TNetProbe::OpenJetDatabase() {
  TDateTime timer = Now();
  bool isNew = false;
  try {
    std::error_code error;
    // A zero-length file is what a crash while creating leaves: it holds nothing, so it counts
    // as missing. Any other unreadable file is left for the open to report.
    bool isEmpty = IsEmptyFile(ToLocalPath(jetPath_));
    if (isEmpty) {
      LogMsg("The Jet database file is empty and is created again : " + jetPath_,
             log_level::kWarning, kUpdateData, "");
    }
    // exists with an error code returns false on failure, so a path that cannot be checked is also
    // treated as new.
    isNew = isEmpty || !std::filesystem::exists(ToLocalPath(jetPath_), error);
    if (isNew) {
      // A new database needs the template file named in the machine settings; without it, or when
      // the copy fails, the run goes on with the native store alone.
      if (!regSettings_.JetDB.empty() &&
          std::filesystem::is_regular_file(ToLocalPath(regSettings_.JetDB), error)) {
        LogMsg("Creating Jet database : " + jetPath_, log_level::kWarning, kUpdateData, "");
        if (!CopyJetTemplate()) {
          LogMsg("Cannot create JetDB file, using native database only : " + jetPath_,
                 log_level::kError, kUpdateData, "");
          UseJet = false;
        }
      } else {
        LogMsg("Cannot locate JetDB file, using native database only : " + regSettings_.JetDB,
               log_level::kError, kUpdateData, "");
        UseJet = false;
      }
    }
    if (UseJet) {
      LogMsg("Opening Jet Database : " + jetPath_, log_level::kDebug, kUpdateData, "");
      std::lock_guard guard(Lock);
      // A new database is opened under its temporary name, so an interrupted run leaves nothing at
      // the final path.
      JetDB->OpenDatabase(isNew ? NewJetPath().string() : jetPath_);
      SleepFor(std::chrono::milliseconds(500));
      LogMsg("Database Version (Jet) : " + IntToStr(JetDB->DBVersion()), log_level::kInfo,
             kUpdateData, "");
      // The upgrade check runs on every open, new or existing.
      JetDB->CheckAndUpgradeDB();
      if (isNew) {
        std::error_code missing;
        if (std::filesystem::exists(ToLocalPath(nativePath_), missing)) {
          LogMsg("Importing native database.", log_level::kNotice, kUpdateData, "");
          // Only a new database is filled from the native store, and only when the native file
          // exists.
          ImportDrumlaneDB(nativePath_);
        }
        // The database is closed so the file is complete when it takes the final name, and is then
        // reopened there.
        JetDB->CloseDatabase();
        if (PublishNewJet(isEmpty)) {
          JetDB->OpenDatabase(jetPath_);
        } else {
          LogMsg("Cannot create JetDB file, using native database only : " + jetPath_,
                 log_level::kError, kUpdateData, "");
          UseJet = false;
        }
      }
    }
  } catch (const std::exception& error) {
    // Only a new database's temporary file is removed; an existing file is left alone, and the
    // error is rethrown as fatal.
    if (isNew) {
      JetDB->CloseDatabase();
      RemoveNewJet();
    }
    throw Exception("The database could not be opened cannot continue : " +
                    std::string(error.what()));
  }
  LogMsg("DataBase open : " + TimingText(timer, Now()), log_level::kDebug, kUpdateData, "");
}

bool TNetProbe::LoadNativeDatabase() {
  TDateTime timer = Now();
  LogMsg("Loading Database : " + nativePath_, log_level::kDebug, kUpdateData, "");
  try {
    // NativeDB is created here, so anything that calls it, such as ReportUnknownComputers without
    // Jet, must come after this step.
    NativeDB = std::make_unique<TSoftwareDataBase>();
    // Damaged records and repairs found while loading are reported whichever stores are in use.
    NativeDB->OnLog = [this](const std::string& msg, int level, const std::string& procName,
                             const std::string& computerName) {
      LogMsg(msg, level, procName, computerName);
    };
    std::string error;
    bool loaded;
    {
      std::lock_guard guard(Lock);
      loaded = NativeDB->Load(nativePath_, error);
    }
    // A load that reports failure returns false and UpdateData ends quietly, while an exception
    // ends the run with "Update Terminated".
    if (!loaded) {
      LogMsg("The database could not be loaded : " + error, log_level::kError, kUpdateData, "");
      return false;
    }
  } catch (const std::exception& error) {
    throw Exception("The database could not be loaded cannot continue : " +
                    std::string(error.what()));
  }
  LogMsg("DataBase.Create : " + TimingText(timer, Now()), log_level::kDebug, kUpdateData, "");
  return true;
}

void TNetProbe::SaveNativeDatabase() {
  LogMsg("Save database", log_level::kDebug, kUpdateData, "");
  std::string error;
  bool saved;
  {
    std::lock_guard guard(Lock);
    saved = NativeDB->Save(error);
  }
  // A failed save is logged, not raised, so statistics and truncation still run.
  if (!saved) LogMsg("could not save database : " + error, log_level::kError, kUpdateData, "");
}

void TNetProbe::AgeNativeRecords(TDateTime cutOff) {
  TDateTime timer = Now();
  // Scratch is reused to hold the names not contacted since cutOff.
  NativeDB->ComputersGetNotContactedSince(cutOff, Scratch);
  if (settings_.Verbose) {
    LogMsg("ComputersGetNotContactedSince : " + TimingText(timer, Now()), log_level::kDebug,
           kUpdateData, "");
  }
  LogMsg(IntToStr(static_cast<std::int64_t>(Scratch.Count())) + " records to be marked inactive.",
         log_level::kInfo, kUpdateData, "");
  for (const auto& name : Scratch) {
    std::string error;
    // Each name is marked on its own; a failure is logged and the rest go on.
    if (NativeDB->ComputerMarkInactive(name, error)) {
      LogMsg(name + " marked Inactive.", log_level::kInfo, kUpdateData, name);
    } else {
      LogMsg(name + " could not be marked Inactive : " + error, log_level::kError, kUpdateData,
             name);
    }
  }
}

void TNetProbe::AgeRecords() {
  // With Jet, orphan titles are deleted on every run, even with ageing off.
  if (UseJet) {
    std::lock_guard guard(Lock);
    JetDB->DeleteOrphanTitles();
  }
  // Ages of 0.04 or less, zero and negatives included, turn ageing off.
  if (settings_.MaxRecordAge <= 0.04) {
    LogMsg("\"Record Ageing\" is disabled.", log_level::kDebug, kUpdateData, "");
    return;
  }
  LogMsg("\"Record Ageing\" is enabled.", log_level::kDebug, kUpdateData, "");
  // The lock stays held through both stores' ageing, including the native loop in
  // AgeNativeRecords.
  std::lock_guard guard(Lock);
  // Example: MaxRecordAge 30 with Now() at 45000.5 gives a cutOff of 44970.5.
  TDateTime cutOff = Now() - settings_.MaxRecordAge;
  if (UseJet) {
    int marked = JetDB->MarkInactiveIfNoUpdateSince(cutOff);
    LogMsg(IntToStr(marked) + " : Computers marked inactive.", log_level::kInfo, kUpdateData, "");
  }
  // Native records are aged whether or not Jet is in use.
  AgeNativeRecords(cutOff);
}

void TNetProbe::UpdateStats(TDateTime start) {
  LogMsg("Updating Stats", log_level::kDebug, kUpdateData, "");
  TzsQuenlarServerStats sample;
  std::int64_t pingTotal;
  std::int32_t pingCount;
  {
    // The ping totals are read under Lock together with the store statistics, so the sample is
    // taken at one moment.
    std::lock_guard guard(Lock);
    pingTotal = PingTotalMS;
    pingCount = PingCount;
    // Jet supplies its statistics directly; otherwise the native store is walked record by record.
    if (UseJet) {
      JetDB->GetDatabaseStats(dbStats_);
    } else {
      GetAllDatabaseStats(
          *NativeDB, dbStats_,
          [this](const std::string& msg, int level, const std::string& procName,
                 const std::string& computerName) { LogMsg(msg, level, procName, computerName); });
    }
    sample.Database = dbStats_;
  }
  TDateTime now = Now();
  sample.TimeStamp = now;
  sample.ScanDurationDays = static_cast<float>(now - start);
  // Example: 1005 ms over 2 pings gives 502.5, rounded half to even to 502; with no pings the
  // average is 0.
  sample.AvgPingMS =
      pingCount == 0
          ? 0
          : static_cast<std::uint16_t>(RoundHalfEven(static_cast<double>(pingTotal) / pingCount));
  AppendStatsRecord(sample, statsPath_);
}

void TNetProbe::AverageStats() {
  LogMsg("Averaging stats older than 28 days.", log_level::kDebug, kUpdateData, "");
  std::string why;
  // Records from before 28 days ago are averaged; a failure only warns.
  if (!AverageStatsBefore(statsPath_, Date() - 28, why)) {
    LogMsg("The statistics were not averaged : " + why, log_level::kWarning, kUpdateData, "");
  }
}

void TNetProbe::CompactJetDatabase() {
  // Lock is held through close and compaction, and JetDB is left closed, so this must be the last
  // Jet step.
  std::lock_guard guard(Lock);
  JetDB->CloseDatabase();
  LogMsg("Attempting to compact database : " + jetPath_, log_level::kDebug, kUpdateData, "");
  try {
    TdmQuenlar_DB::CompactDatabase(jetPath_);
    LogMsg("Database Compacted : " + jetPath_, log_level::kInfo, kUpdateData, "");
  } catch (const EDatabaseCorrupt& error) {
    // A damaged database is left as it is for the administrator to repair or restore.
    LogMsg("Compact failed : " + std::string(error.what()), log_level::kError, kUpdateData, "");
  } catch (const std::exception& error) {
    // Any other failure is logged as a warning, not an error.
    LogMsg("Compact failed : " + std::string(error.what()), log_level::kWarning, kUpdateData, "");
  }
}

void TNetProbe::UpdateData(bool Discover, bool MonthlyStats) {
  TDateTime start = Now();
  try {
    if (consoleOutput_) PrintBanner();
    LogMsg("Begin scan", log_level::kDebug, kUpdateData, "");
    {
      std::lock_guard guard(Lock);
      PingTotalMS = 0;
      PingCount = 0;
    }
    // start is taken again after the banner and the counter reset, so the reported time and the
    // scan duration cover the scan itself.
    start = Now();

    LogMsg("Loading QuenlarServerSettings", log_level::kDebug, kUpdateData, "");
    // Without a data directory this throws and ends the run with "Update Terminated" before any
    // store opens.
    LoadSettings();

    LoadAddressFilter();

    SecurityAccessCheck = ReadSecurityAccessCheck();
    if (SecurityAccessCheck) {
      LogMsg("SecurityAccessCheck is Enabled", log_level::kInfo, kUpdateData, "");
    }

    // Jet opens before the native store; OpenJetDatabase may import the native file and may switch
    // UseJet off.
    if (UseJet) OpenJetDatabase();
    // A native store that fails to load ends the run without the terminated report; its reason is
    // already logged.
    if (!LoadNativeDatabase()) throw TRunEnded{};

    NewComputers.Clear();
    {
      std::lock_guard guard(Lock);
      Unreachable.Clear();
    }
    // A list-only run skips discovery even when Discover is true.
    bool discoveryOff = IncludeOnlyListedComputers();
    if (Discover && !discoveryOff) DiscoverComputers();

    SoftwarePass();
    HardwarePass();
    UserPass();
    PingPass();

    // Ageing runs before the save so that inactive marks are stored, and the statistics are taken
    // after both.
    AgeRecords();
    SaveNativeDatabase();
    UpdateStats(start);
    TruncateLog();
    if (MonthlyStats) AverageStats();
    // Compaction comes last because it leaves the Jet database closed.
    if (UseJet) CompactJetDatabase();
  } catch (const TRunEnded&) {
    // The step that ended the run has said why.
  } catch (const std::exception& error) {
    LogMsg("Update Terminated : " + std::string(error.what()), log_level::kError, kUpdateData, "");
  }
  // Logged however the run ended, with the seconds since start.
  LogMsg("End scan (" + IntToStr(SecondsBetween(Now(), start)) + "sec)", log_level::kNotice,
         kUpdateData, "");
}

}  // namespace quenlar
