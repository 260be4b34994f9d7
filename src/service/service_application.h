#pragma once
// What the daemon gets from its service manager, as a Windows service gets it from its
// framework: it runs in the foreground, a stop request (SIGTERM or SIGINT) sets the terminated
// flag, and milestones go to the application event log (the system log, under the service's
// name).
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "service/syslog_sender.h"
#include "util/clock.h"

namespace quenlar {

namespace event_type {
inline constexpr int kError = 1;
inline constexpr int kWarning = 2;
inline constexpr int kInformation = 4;
}  // namespace event_type

class TServiceApplication {
 public:
  TServiceApplication(std::string serviceName, std::string logSocket);
  ~TServiceApplication();
  TServiceApplication(const TServiceApplication&) = delete;
  TServiceApplication& operator=(const TServiceApplication&) = delete;

  // Turns SIGTERM and SIGINT into a stop request. Call before any other thread starts, so that
  // no thread of the program takes those signals itself.
  void HandleStopSignals();

  bool Terminated() const { return terminated_.load(); }
  void RequestStop();
  // Waits for `duration` or until a stop is requested; true when stopped.
  bool WaitForStop(TClock::TDuration duration);

  void LogMessage(const std::string& message, int eventType, int category, int id);

 private:
  void WatchSignals();

  std::string name_;
  TSyslogSender syslog_;
  std::atomic<bool> terminated_{false};
  std::mutex mutex_;
  std::condition_variable stopped_;
  std::thread signalThread_;
  bool watching_ = false;
};

}  // namespace quenlar
