/*
 * Turns SIGTERM and SIGINT into a stop request and sends log messages to syslog. HandleStopSignals
 * blocks both signals and starts a watcher thread that waits for one and then calls RequestStop.
 * RequestStop sets the terminated flag under the mutex and wakes every thread sleeping in
 * WaitForStop. LogMessage maps event types to syslog priorities.
 */
#include "service/service_application.h"

#include <pthread.h>
#include <signal.h>

namespace quenlar {

namespace {
sigset_t StopSignals() {
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGTERM);
  sigaddset(&signals, SIGINT);
  return signals;
}
}  // namespace

TServiceApplication::TServiceApplication(std::string serviceName, std::string logSocket)
    : name_(std::move(serviceName)), syslog_(name_, std::move(logSocket)) {}

TServiceApplication::~TServiceApplication() {
  if (watching_) {
    // The watcher waits for a signal; one more, only this process sees, lets it end.
    pthread_kill(signalThread_.native_handle(), SIGTERM);
    signalThread_.join();
  }
}

void TServiceApplication::HandleStopSignals() {
  sigset_t signals = StopSignals();
  // Blocked before the watcher starts, so every thread created from here inherits the mask and
  // only sigwait receives these signals.
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
  signalThread_ = std::thread([this] { WatchSignals(); });
  watching_ = true;
}

void TServiceApplication::WatchSignals() {
  sigset_t signals = StopSignals();
  int signal = 0;
  while (sigwait(&signals, &signal) == 0) {
    RequestStop();
    return;
  }
}

void TServiceApplication::RequestStop() {
  std::lock_guard guard(mutex_);
  terminated_ = true;
  stopped_.notify_all();
}

bool TServiceApplication::WaitForStop(TClock::TDuration duration) {
  std::unique_lock lock(mutex_);
  return WaitFor(stopped_, lock, duration, [this] { return terminated_.load(); });
}

void TServiceApplication::LogMessage(const std::string& message, int eventType, int, int) {
  // Error and warning keep their own levels; information and any other event type go out as info.
  int priority = eventType == event_type::kError     ? syslog_priority::kError
                 : eventType == event_type::kWarning ? syslog_priority::kWarning
                                                     : syslog_priority::kInfo;
  syslog_.Send(priority, message);
}

}  // namespace quenlar
