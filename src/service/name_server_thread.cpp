#include "service/name_server_thread.h"

#include <chrono>
#include <optional>

#include "platform/mailslot/mailslot_error.h"
#include "service/name_server.h"
#include "util/clock.h"
#include "util/exception.h"

namespace quenlar {

namespace {

// How long the thread waits before it looks at the mailslot again.
constexpr std::chrono::milliseconds kIdleWait{200};

}  // namespace

TPSNSThread::TPSNSThread(TLogEvent logEvent) : logEvent_(std::move(logEvent)) {}

TPSNSThread::~TPSNSThread() {
  Terminate();
  Join();
}

bool TPSNSThread::Start() {
  auto nameServer = std::make_unique<TPSNameServer>();
  try {
    nameServer->Start();
  } catch (const EMailslotError& error) {
    std::lock_guard guard(mutex_);
    startError_ = error.Describe();
    return false;
  }
  nameServer_ = std::move(nameServer);
  {
    std::lock_guard guard(mutex_);
    running_ = true;
  }
  // The participant exists before the thread does, so a test clock never sees every thread
  // waiting while this one is still starting.
  thread_ = std::thread([this, participant = std::optional<TClockParticipant>(std::in_place)]() {
    Execute();
    {
      std::lock_guard guard(mutex_);
      running_ = false;
    }
  });
  return true;
}

void TPSNSThread::Execute() {
  TMailslotServer& server = nameServer_->Server();
  std::unique_lock lock(mutex_);
  while (!terminated_) {
    lock.unlock();
    bool waiting = false;
    try {
      waiting = server.MessageCount() > 0;
      if (waiting) nameServer_->ReadMessages(server);
    } catch (const std::exception& error) {
      // The datagram that failed is gone; the ones after it are answered on the next round.
      if (logEvent_) {
        logEvent_(DescribeException(error), log_level::kWarning, "TPSNSThread.Execute", "");
      }
    }
    lock.lock();
    if (!waiting) WaitFor(wake_, lock, kIdleWait, [this] { return terminated_; });
  }
}

void TPSNSThread::Terminate() {
  std::lock_guard guard(mutex_);
  terminated_ = true;
  wake_.notify_all();
}

void TPSNSThread::Join() {
  if (!thread_.joinable()) return;
  // Joining is a wait the clock cannot see.
  TBlockingOutsideClock outside;
  thread_.join();
}

bool TPSNSThread::Running() const {
  std::lock_guard guard(mutex_);
  return running_;
}

bool TPSNSThread::Terminated() const {
  std::lock_guard guard(mutex_);
  return terminated_;
}

std::string TPSNSThread::StartError() const {
  std::lock_guard guard(mutex_);
  return startError_;
}

}  // namespace quenlar
