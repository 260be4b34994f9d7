#pragma once
// The scheduler: about once a minute it reloads the settings, starts the probe when no run is
// active and the shortest interval has passed (with "/NoDiscover" while discovery is not due and
// "/MonthlyStats" on the first start of a new day), and ends a run that has gone on for 32
// intervals. It hosts the name server on a thread of its own.
#include <atomic>
#include <functional>
#include <memory>
#include <string>

#include "config/quenlar_server_settings.h"
#include "config/reg_settings.h"
#include "service/probe_process.h"
#include "service/service_application.h"
#include "util/date_time.h"

namespace quenlar {

inline constexpr const char* kServiceName = "QuenlarServer";

class TQuenlarServer {
 public:
  explicit TQuenlarServer(TServiceApplication& application);
  ~TQuenlarServer();
  TQuenlarServer(const TQuenlarServer&) = delete;
  TQuenlarServer& operator=(const TQuenlarServer&) = delete;

  // Runs until the application is asked to stop, then ends the probe run it started.
  void ServiceExecute();
  void Log(const std::string& Msg, int Level, const std::string& ProcName,
           const std::string& ComputerName);

  // Starts and stops the name server; the daemon gives its own (tests may give none).
  std::function<void()> StartNameServer;
  std::function<void()> StopNameServer;

 private:
  void RunPass();
  void LoadSettings();
  void StartProbeIfDue();
  void EndOverrunningProbe();
  void WaitForNextPass();
  void StopSequence();
  void ReportError(const std::string& message);

  TServiceApplication& application_;
  std::atomic<bool> DebugLogging{false};  // the name server logs from its own thread
  std::string EventFilePath;
  TQuenlarServerSettings settings_;
  TqsrRegSettingsRec regSettings_;
  std::string CurrentOperation;
  TDateTime ShortestInterval = 0;
  TDateTime DiscoveryInterval = 0;
  TDateTime LastLaunchTime = 0;
  TDateTime LastDiscoveryTime = 0;
  int LastStatsDay = 0;
  TProbeProcess ProbeProcess;
};

}  // namespace quenlar
