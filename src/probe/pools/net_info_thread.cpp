/*
 * Runs one detail worker thread that waits idle for a computer, examines it with its own
 * collection manager, and relays the outcome through its controller. Resume and Terminate change
 * the flags under the controller's hand-over lock and wake the wait. WaitForWork announces
 * idleness through the controller's WorkerIdle condition. For each computer, Execute resets the
 * outcome, then Examine fills Succeeded, Results and FailureText, and Report posts success or
 * failure. Any warning that WorkerLog sees can clear Succeeded along the way. On leaving, the
 * worker marks itself ended under the same lock and notifies the controller once more.
 */
#include "probe/pools/net_info_thread.h"

#include <string>

#include "collect/collection_manager.h"
#include "discovery/name_resolution.h"
#include "discovery/ping_host.h"
#include "probe/pools/ni_control_thread.h"
#include "probe/pools/pool_thread.h"
#include "util/exception.h"
#include "util/string_utils.h"

namespace quenlar {

namespace {
constexpr const char* kExecute = "TNetInfoThread.Execute";
}  // namespace

TNetInfoThread::TNetInfoThread(int number, std::shared_ptr<TNIControlThread> controller)
    : number_(number), controller_(std::move(controller)) {}

TNetInfoThread::~TNetInfoThread() = default;

void TNetInfoThread::Start() {
  // The lambda holds a shared_ptr to the worker, so the worker must already be owned by one, and
  // it lives as long as its thread does.
  StartPoolThread([self = shared_from_this()] { self->Execute(); },
                  TPoolThreadPriority::BelowNormal);
}

void TNetInfoThread::Resume(const std::string& computer) {
  // The computer is stored before suspended_ is cleared, and the caller holds the hand-over lock
  // for both, so the woken worker reads the computer it was given.
  computer_ = computer;
  suspended_ = false;
  wake_.notify_all();
}

void TNetInfoThread::Terminate() {
  terminated_ = true;
  // Clearing suspended_ makes the idle wait's predicate true, and WaitForWork then returns false
  // because terminated_ is set.
  suspended_ = false;
  wake_.notify_all();
}

bool TNetInfoThread::TerminateRequested() {
  std::lock_guard guard(controller_->HandOverLock());
  return terminated_;
}

bool TNetInfoThread::WaitForWork(std::string& computer) {
  std::unique_lock lock(controller_->HandOverLock());
  // The previous computer is cleared and the worker is marked idle before the notify, so the
  // controller's Idle check sees it ready.
  computer_.clear();
  suspended_ = true;
  controller_->WorkerIdle().notify_all();
  // Idle has no end of its own: only a computer or the reaper wakes the worker.
  WaitUntil(wake_, lock, TClock::TTimePoint::max(), [this] { return !suspended_; });
  computer = computer_;
  return !terminated_;
}

void TNetInfoThread::WorkerLog(const std::string& Msg, int Level, const std::string& ProcName,
                               const std::string&) {
  try {
    // Any error or warning while a computer is examined fails it; the last one says why.
    if (Level <= log_level::kNotice) {
      Succeeded = false;
      FailureText = Msg;
    }
    // Once termination is asked for, nothing more is relayed.
    if (!TerminateRequested()) {
      controller_->RelayLog("[" + IntToStr(number_) + "] " + current_ + " : " + Msg, Level,
                            ProcName, current_);
    }
  } catch (...) {
    // The log must never end the worker.
  }
}

void TNetInfoThread::Examine(const std::string& computer) {
  const TLogEvent log = [this](const std::string& msg, int level, const std::string& procName,
                               const std::string& computerName) {
    WorkerLog(msg, level, procName, computerName);
  };
  try {
    // The address filter is checked before any echo. A refused computer fails with Results.Success
    // false, so the probe learns that it was never pinged.
    TAddressCheck check = ResolveAndCheckIPAddress(computer, controller_->CheckIPFilter(), log);
    if (check.allowed) {
      Results = PingHost(computer, log);
      // Succeeded takes the ping's outcome here, whatever was logged while resolving.
      Succeeded = Results.Success;
    } else {
      Results.Success = false;
      Succeeded = false;
    }
    if (!Succeeded) return;
    const TDetailPoolOptions& options = controller_->Options();
    // The manager is reused for every computer, so each path below ends in Disconnect, including a
    // failed connect.
    if (manager_->Connect(computer, true, "", "", "")) {
      if (options.UserOnly) {
        manager_->GetUserOnly();
      } else {
        manager_->GetMachineInfo();
        if (options.WithSoftware) {
          try {
            TMachineInfoRec_QS2 record = manager_->MachineInfoRec();
            manager_->GetSoftwareInfo(record.OSProductName, record.VersionMajor);
          } catch (const std::exception& error) {
            // Reported as a warning, which fails the computer; its machine data stays.
            WorkerLog(error.what(), log_level::kWarning, kExecute, computer);
          }
        }
      }
    } else {
      Succeeded = false;
    }
    manager_->Disconnect();
  } catch (const std::exception& error) {
    // On an exception the worker disconnects first, then logs a warning, and the computer fails.
    manager_->Disconnect();
    WorkerLog(error.what(), log_level::kWarning, kExecute, computer);
    Succeeded = false;
  }
}

void TNetInfoThread::Report(const std::string& computer) {
  // After termination no result is posted, not even a failure.
  if (TerminateRequested()) return;
  if (Succeeded) {
    try {
      controller_->RelaySuccess(manager_->MachineInfoRec(), Results);
    } catch (const std::exception& error) {
      WorkerLog("Exception : " + std::string(error.what()), log_level::kDebug,
                "TNetInfoThread.eSuccess", computer);
    }
  } else {
    try {
      // Results.Success is passed on its own so the probe can tell "unreachable" from "reachable
      // but not collected".
      controller_->RelayFail(computer, Results.Success, Results, FailureText);
    } catch (const std::exception& error) {
      WorkerLog("Exception : " + std::string(error.what()), log_level::kDebug,
                "TNetInfoThread.eFail", computer);
    }
  }
}

void TNetInfoThread::Execute() {
  WorkerLog("STARTED", log_level::kDebug, kExecute, "");
  try {
    // One manager per worker, created once and kept for every computer it examines.
    manager_ = std::make_unique<TCollectionManager>();
    manager_->LogEvent = [this](const std::string& msg, int level, const std::string& procName,
                                const std::string& computerName) {
      WorkerLog(msg, level, procName, computerName);
    };
    bool check = controller_->Options().SecurityAccessCheck;
    // The controller chose one access check for all workers; the security option applies to that
    // one only.
    if (controller_->UsesServiceManagerCheck()) {
      manager_->CheckAccessServiceManager = check;
    } else {
      manager_->CheckAccessAdminShare = check;
    }
    std::string computer;
    while (WaitForWork(computer)) {
      current_ = computer;
      WorkerLog("RESUMED", log_level::kDebug, kExecute, computer);
      FailureText.clear();
      // Succeeded starts true because later steps only ever clear it; FailureText and Results are
      // reset so nothing carries over from the previous computer.
      Succeeded = true;
      Results = TPingResults{};
      Examine(computer);
      Report(computer);
      // A worker terminated mid-computer leaves without logging SUSPENDED or going idle again.
      if (TerminateRequested()) break;
      WorkerLog("SUSPENDED", log_level::kDebug, kExecute, computer);
      current_.clear();
    }
  } catch (...) {
    // A worker that cannot go on ends; the controller's wait treats it as gone.
  }
  // The manager goes before ENDED, so its resources are released before the controller can see the
  // worker as ended.
  manager_.reset();
  WorkerLog("ENDED", log_level::kDebug, kExecute, "");
  std::lock_guard guard(controller_->HandOverLock());
  // With ended_ set and suspended_ cleared, the worker counts neither as Idle nor as Busy, and the
  // notify lets a waiting controller recheck.
  ended_ = true;
  suspended_ = false;
  controller_->WorkerIdle().notify_all();
}

}  // namespace quenlar
