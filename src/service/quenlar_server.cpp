/*
 * Runs the scheduler loop. Each pass reloads settings. If no process holds the probe mutex, it
 * launches the probe when the shortest interval has passed; otherwise it kills a held run that has
 * overrun 32 intervals. It then waits about a minute. ServiceExecute reads regSettings_, sets the
 * event file, starts the name server through its callback and loops until the application is
 * terminated. Whether it ends on a stop request or on an error, it then runs StopSequence.
 */
#include "service/quenlar_server.h"

#include <algorithm>
#include <chrono>
#include <filesystem>

#include "config/program_contract.h"
#include "logging/log_event.h"
#include "platform/mutex/named_mutex.h"
#include "platform/system/program_info.h"
#include "storage/event_log.h"
#include "storage/event_record.h"
#include "util/clock.h"
#include "util/exception.h"
#include "util/string_utils.h"

namespace quenlar {

namespace {
constexpr const char* kProcName = "TQuenlarServer.ServiceExecute";
// TDateTime counts days, so a minute is 1/1440 of one.
constexpr TDateTime kOneMinute = 1.0 / 1440.0;
constexpr int kOverrunIntervals = 32;
constexpr std::int64_t kPassSeconds = 60;
constexpr std::int64_t kStopWaitSeconds = 20;
const std::string kMutexText = std::string("mutex ") + kProbeMutexName;

// Whole seconds between two date-times, as the service counts them.
std::int64_t SecondsApart(TDateTime a, TDateTime b) {
  // The cast truncates toward zero: 59.9 seconds apart gives 59.
  return static_cast<std::int64_t>(std::abs(a - b) * 86400.0);
}

int DayNumber(TDateTime value) {
  // The whole part of a date-time is its day, so two times on the same day share a number.
  return static_cast<int>(value);
}

const std::string kOverrunText =
    "The network scan has taken longer than the \"Check Online Status\" interval. The scan has "
    "been canceled and restarted. If this message appears often please increase the \"Check "
    "Online Status\" interval.";
}  // namespace

TQuenlarServer::TQuenlarServer(TServiceApplication& application) : application_(application) {}

TQuenlarServer::~TQuenlarServer() = default;

void TQuenlarServer::Log(const std::string& Msg, int Level, const std::string& ProcName,
                         const std::string& ComputerName) {
  // Spacer lines are never written, debug lines only with DebugLogging, and nothing at all until
  // ServiceExecute sets EventFilePath.
  if (Level == log_level::kSpacer) return;
  if (Level == log_level::kDebug && !DebugLogging) return;
  if (EventFilePath.empty()) return;
  try {
    AppendEventRecord(
        MakeEventRecord(Trim(Msg), Level, Now(), ProgramFileName(), ProcName, ComputerName),
        EventFilePath);
  } catch (const std::exception&) {
    // The event log must never stop the service.
  }
}

void TQuenlarServer::LoadSettings() {
  CurrentOperation = "Loading QuenlarServerSettings";
  try {
    // A missing data directory goes to the catch below like any other load failure.
    if (regSettings_.DataDir.empty()) throw Exception("Setting file not found : \"/qsr.ini\"");
    settings_.LoadSettings(regSettings_.DataDir + "/qsr.ini");
    DiscoveryInterval = settings_.DiscoveryInterval;
    ShortestInterval = std::min({settings_.DiscoveryInterval, settings_.PingInfoInterval,
                                 settings_.UserInfoInterval, settings_.MachineInfoInterval,
                                 settings_.SoftwareInfoInterval});
    DebugLogging = settings_.Verbose;
  } catch (const std::exception& error) {
    Log("Operation=" + CurrentOperation + " Exception=" + error.what(), log_level::kWarning,
        kProcName, "");
    Log("Switching debuging on until settings loaded", log_level::kWarning, kProcName, "");
    DebugLogging = true;
    // On any failure debug logging is turned on and the launch interval falls back to one minute
    // until a later load succeeds; DiscoveryInterval keeps its last value.
    ShortestInterval = kOneMinute;
  }
}

void TQuenlarServer::StartProbeIfDue() {
  CurrentOperation = "Starting " + regSettings_.ProbeBin;
  TDateTime now = Now();
  // The comparison is strict: a launch is due only once more than ShortestInterval has passed
  // since the last launch attempt.
  if (!(now > LastLaunchTime + ShortestInterval)) return;
  std::vector<std::string> switches;
  // While DiscoveryInterval has not passed since the last discovery, the run is told to skip
  // discovery. Otherwise this run discovers and the discovery interval restarts.
  if (LastDiscoveryTime + DiscoveryInterval > now) {
    switches.push_back(kNoDiscoverSwitch);
  } else {
    LastDiscoveryTime = now;
  }
  // The monthly-stats switch goes with the first launch of each new day.
  if (LastStatsDay < DayNumber(now)) {
    LastStatsDay = DayNumber(now);
    switches.push_back(kMonthlyStatsSwitch);
  }
  // A failed start is not reported: the next pass after the interval tries again.
  ProbeProcess.Launch(regSettings_.ProbeBin, switches);
  // Set even when Launch fails, so the next attempt waits a full interval.
  LastLaunchTime = now;
}

void TQuenlarServer::EndOverrunningProbe() {
  CurrentOperation = "Terminating " + regSettings_.ProbeBin;
  // An overrun is more than 32 shortest intervals since the last launch; with one-minute
  // intervals, that is more than 32 minutes.
  if (!(Now() > LastLaunchTime + kOverrunIntervals * ShortestInterval)) return;
  // Only the run this service started is ended; one started by hand is left alone.
  if (!ProbeProcess.Held()) return;
  ProbeProcess.Terminate();
  Log(kOverrunText, log_level::kWarning, kProcName, "");
  // The warning goes to both the event file and the application's log.
  application_.LogMessage(kOverrunText, event_type::kWarning, 0, 1);
}

void TQuenlarServer::WaitForNextPass() {
  TDateTime started = Now();
  while (!application_.Terminated()) {
    application_.WaitForStop(std::chrono::seconds(1));
    // Ends after more than 60 whole seconds, or once a stop is requested, which is checked at
    // least every second.
    if (SecondsApart(Now(), started) > kPassSeconds) break;
  }
}

void TQuenlarServer::RunPass() {
  LoadSettings();
  CurrentOperation = "Opening " + kMutexText;
  // The named mutex chooses the branch, so any process that holds it blocks a launch.
  if (!TNamedMutex::IsHeld(kProbeMutexName)) {
    StartProbeIfDue();
  } else {
    EndOverrunningProbe();
  }
  CurrentOperation = "Closing " + kMutexText;
  WaitForNextPass();
}

void TQuenlarServer::StopSequence() {
  // The name server is stopped first, before the probe is dealt with.
  if (StopNameServer) StopNameServer();
  if (ProbeProcess.Held()) {
    ProbeProcess.Terminate();
    TDateTime started = Now();
    for (;;) {
      // Waits a second before each check; the loop ends when the mutex is free, or after more than
      // 20 seconds with a timeout warning.
      SleepFor(std::chrono::seconds(1));
      if (SecondsApart(Now(), started) > kStopWaitSeconds) {
        Log(std::string(kServiceName) + " Timeout waiting for " +
                std::filesystem::path(regSettings_.ProbeBin).filename().string() + " to terminate.",
            log_level::kWarning, kProcName, "");
        break;
      }
      if (!TNamedMutex::IsHeld(kProbeMutexName)) break;
    }
  }
  Log(std::string(kServiceName) + " STOPPED", log_level::kNotice, kProcName, "");
  application_.LogMessage("Service Stopped", event_type::kInformation, 0, 0);
}

void TQuenlarServer::ReportError(const std::string& message) {
  Log("Service error : Operation=" + CurrentOperation + " Exception=" + message, log_level::kError,
      kProcName, "");
  application_.LogMessage(
      "The service has encoutered an error while peforming the following operation : \"" +
          CurrentOperation + "\"",
      event_type::kError, 0, 2);
  application_.LogMessage(
      "The service has encoutered the following error and will terminate : \"" + message + "\"",
      event_type::kError, 0, 2);
}

void TQuenlarServer::ServiceExecute() {
  // Set before the loop, so the day the service starts gets no monthly-stats run.
  LastStatsDay = DayNumber(Now());
  CurrentOperation = "Starting Service";
  application_.LogMessage(std::string(kServiceName) + " Service Started", event_type::kInformation,
                          0, 0);
  try {
    CurrentOperation = "Loading qsrSettings";
    ReadRegSettings(regSettings_);
    // Without a data directory EventFilePath stays empty and Log writes nothing.
    if (!regSettings_.DataDir.empty()) EventFilePath = regSettings_.DataDir + "/Skarvo.evt";
    Log(std::string(kServiceName) + " " + ProgramFileVersion() + " STARTED", log_level::kNotice,
        kProcName, "");
    CurrentOperation = "Creating PSNS";
    if (StartNameServer) StartNameServer();
    CurrentOperation = "Starting service loop";
    while (!application_.Terminated()) RunPass();
  } catch (const std::exception& error) {
    // An exception ends the loop for good; the service stops instead of retrying.
    ReportError(error.what());
  }
  // Runs after a stop request and after an error alike.
  StopSequence();
}

}  // namespace quenlar
