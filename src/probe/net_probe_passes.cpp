// The four passes of a run: each fetches its due list, starts one pool over it and waits for
// the pool up to a multiple of the probe time-out. A pool that outlives its wait keeps working
// on its own copy of the list; StopLatePools ends it before the probe goes.
#include <algorithm>
#include <chrono>

#include "discovery/name_filter.h"
#include "logging/log_event.h"
#include "probe/net_probe.h"
#include "probe/pools/ni_control_thread.h"
#include "probe/timing_text.h"
#include "probe/wait_result_text.h"
#include "storage/jet/dm_quenlar_db.h"
#include "storage/native/software_database.h"
#include "util/string_utils.h"

namespace quenlar {

namespace {
constexpr const char* kUpdateData = "TNetProbe.UpdateData";

// Negative time-outs count as zero, and the product is formed in 64 bits. For example, a
// ProbeTimeOut of 60000 with a multiple of 8 gives 480000 ms.
std::chrono::milliseconds WaitLimit(std::int32_t probeTimeOut, int multiple) {
  return std::chrono::milliseconds(static_cast<std::int64_t>(std::max(probeTimeOut, 0)) * multiple);
}

std::string CountText(const TStringList& list) {
  return IntToStr(static_cast<std::int64_t>(list.Count()));
}
}  // namespace

// Computers that failed earlier in this run are dropped first, then the settings' name filter
// runs. Only the removal needs Lock, because Unreachable is the list the handlers of a late pool
// add to.
void TNetProbe::PrepareDueList(TStringList& list) {
  {
    // A pool that outlived its wait may still be adding to it.
    std::lock_guard guard(Lock);
    RemoveListed(Unreachable, list);
  }
  ApplyNameFilter(list);
}

void TNetProbe::SoftwarePass() {
  passTimer_ = Now();
  {
    // The store is read under Lock because a late pool from an earlier pass may still be writing
    // through the result handlers.
    std::lock_guard guard(Lock);
    DueDetail.Clear();
    if (UseJet) {
      JetDB->GetDueSWUpdate(DueDetail, settings_.SoftwareInfoInterval);
    } else {
      NativeDB->ComputersGetDueSWUpdate(DueDetail, false, false, true,
                                        settings_.SoftwareInfoInterval);
    }
  }
  // Computers discovered this run join only the software pass, so they get a full scan whether or
  // not the store already lists them as due.
  DueDetail.AddStrings(NewComputers);
  PrepareDueList(DueDetail);
  LogMsg("GetDueSWUpdate : " + TimingText(passTimer_, Now()), log_level::kDebug, kUpdateData, "");
  LogMsg("Scanning " + CountText(DueDetail) +
             " computers for software, hardware and user information.",
         log_level::kNotice, kUpdateData, "");
  // An empty list starts no pool and skips the native save.
  if (DueDetail.Empty()) return;
  ExecSoftwareProbe();
  // The native store is saved after each pass that ran a pool, so the pass's writes reach disk
  // before the next pass starts.
  SaveNativeDatabase();
}

void TNetProbe::HardwarePass() {
  passTimer_ = Now();
  {
    std::lock_guard guard(Lock);
    DueDetail.Clear();
    if (UseJet) {
      JetDB->GetDueHardwareUpdate(DueDetail, settings_.MachineInfoInterval);
    } else {
      NativeDB->ComputersGetDueHWUpdate(DueDetail, true, true, true, settings_.MachineInfoInterval);
    }
  }
  PrepareDueList(DueDetail);
  LogMsg("ComputersGetDueHWUpdate : " + TimingText(passTimer_, Now()), log_level::kDebug,
         kUpdateData, "");
  LogMsg("Scanning " + CountText(DueDetail) + " computers for hardware and user information.",
         log_level::kNotice, kUpdateData, "");
  if (DueDetail.Empty()) return;
  ExecMachineProbe();
  SaveNativeDatabase();
}

// passTimer_ is not reset here, so the timing below counts from HardwarePass's start. This depends
// on HardwarePass having run earlier in the same run.
void TNetProbe::UserPass() {
  // Timed from the start of the hardware pass, as the run has always reported it.
  {
    std::lock_guard guard(Lock);
    DueUser.Clear();
    if (UseJet) {
      JetDB->GetDueUserUpdate(DueUser, settings_.UserInfoInterval);
    } else {
      NativeDB->ComputersGetDueUserUpdate(DueUser, true, true, true, settings_.UserInfoInterval);
    }
  }
  PrepareDueList(DueUser);
  LogMsg("ComputersGetDueUserUpdate : " + TimingText(passTimer_, Now()), log_level::kDebug,
         kUpdateData, "");
  LogMsg("Scanning " + CountText(DueUser) + " computers for user information.", log_level::kNotice,
         kUpdateData, "");
  if (DueUser.Empty()) return;
  UserProbe();
  SaveNativeDatabase();
}

// The ping pass logs no timing line, only its count.
void TNetProbe::PingPass() {
  {
    std::lock_guard guard(Lock);
    DuePing.Clear();
    if (UseJet) {
      JetDB->GetDueOnlineUpdate(DuePing, settings_.PingInfoInterval);
    } else {
      NativeDB->ComputersGetDueOnlineUpdate(DuePing, settings_.PingInfoInterval);
    }
  }
  PrepareDueList(DuePing);
  LogMsg("Scanning " + CountText(DuePing) + " computers for online status.", log_level::kNotice,
         kUpdateData, "");
  if (DuePing.Empty()) return;
  PingProbe();
  SaveNativeDatabase();
}

void TNetProbe::LogWaitResult(bool finished, const std::string& procName,
                              const std::string& prefix) {
  TWaitResultReport report =
      WaitResultReport(finished ? TPoolWaitResult::Finished : TPoolWaitResult::TimedOut);
  LogMsg(prefix + report.message, report.level, procName, "");
}

// userPass picks the User* handler set for the pool; otherwise the Enq* handlers are used. Every
// callback captures this, so each pool must finish or be detached before the probe goes.
void TNetProbe::RunDetailPool(const TStringList& computers, const TDetailPoolOptions& options,
                              bool userPass, int waitMultiple, const std::string& procName) {
  TDetailPoolCallbacks callbacks;
  callbacks.CheckIPFilter = [this](const std::string& address) { return CheckIPFilter(address); };
  callbacks.Log = [this](const std::string& msg, int level, const std::string& proc,
                         const std::string& computer) { LogMsg(msg, level, proc, computer); };
  if (userPass) {
    callbacks.OnComplete = [this] { UserEnqOnComplete(); };
    callbacks.OnFail = [this](const std::string& computer, bool pinged, const TPingResults& results,
                              const std::string& failure, int percent) {
      UserEnqOnFail(computer, pinged, results, failure, percent);
    };
    callbacks.OnSuccess = [this](const TMachineInfoRec_QS2& record, int percent,
                                 const TPingResults& results) {
      UserEnqOnSuccess(record, percent, results);
    };
  } else {
    callbacks.OnComplete = [this] { EnqOnComplete(); };
    callbacks.OnFail = [this](const std::string& computer, bool pinged, const TPingResults& results,
                              const std::string& failure, int percent) {
      EnqOnFail(computer, pinged, results, failure, percent);
    };
    callbacks.OnSuccess = [this](const TMachineInfoRec_QS2& record, int percent,
                                 const TPingResults& results) {
      EnqOnSuccess(record, percent, results);
    };
  }
  auto pool = StartDetailPool(computers, options, std::move(callbacks));
  // When no pool is started, nothing is recorded or logged.
  if (!pool) return;
  // The pool is recorded before the wait, so one that times out can still be found and stopped by
  // StopLatePools.
  detailPools_.push_back(pool);
  bool finished =
      pool->WaitFor(WaitLimit(settings_.ProbeTimeOut, waitMultiple)) == TPoolWaitResult::Finished;
  LogWaitResult(finished, procName, "");
}

namespace {
// Negative settings are clamped before the unsigned casts. For example, MaxThreads 0 becomes 1 and
// PingTimeOutMS -5 becomes 0.
TDetailPoolOptions DetailOptions(const TQuenlarServerSettings& settings, bool securityAccessCheck,
                                 bool userOnly, bool withSoftware) {
  TDetailPoolOptions options;
  // A pool without workers would never finish its list.
  options.MaxThreads = std::max(1, settings.MaxThreads);
  options.PingTimeOutMS = static_cast<std::uint32_t>(std::max(0, settings.PingTimeOutMS));
  options.SecurityAccessCheck = securityAccessCheck;
  options.ProbeTimeOut = static_cast<std::uint32_t>(std::max(0, settings.ProbeTimeOut));
  options.UserOnly = userOnly;
  options.WithSoftware = withSoftware;
  return options;
}
}  // namespace

// The wait multiples are 8 for software, 6 for hardware and 4 for users and pings. With a 60000 ms
// time-out, the software pool is waited on for up to 480 s.
void TNetProbe::ExecSoftwareProbe() {
  // DueDetail itself is handed over; the pass overview says a late pool keeps working on its own
  // copy of it.
  RunDetailPool(DueDetail, DetailOptions(settings_, SecurityAccessCheck, false, true), false, 8,
                "TNetProbe.ExecSoftwareProbe");
}

void TNetProbe::ExecMachineProbe() {
  RunDetailPool(DueDetail, DetailOptions(settings_, SecurityAccessCheck, false, false), false, 6,
                "TNetProbe.ExecMachineProbe");
}

void TNetProbe::UserProbe() {
  RunDetailPool(DueUser, DetailOptions(settings_, SecurityAccessCheck, true, false), true, 4,
                "TNetProbe.UserProbe");
}

void TNetProbe::PingProbe() {
  TPingPoolCallbacks callbacks;
  callbacks.OnReply = [this](const std::string& host, int percent, const TICMPReply& reply) {
    PingOnSuccessEx(host, percent, reply);
  };
  // The pass learns everything from the replies; completion shows nothing.
  callbacks.OnComplete = [] {};
  auto pool =
      StartPingPool(DuePing, static_cast<std::uint32_t>(std::max(0, settings_.PingTimeOutMS)),
                    std::max(1, settings_.MaxThreads), std::move(callbacks), pingEcho_);
  // The ping pool is recorded like the detail pools, so StopLatePools stops it too.
  pingPools_.push_back(pool);
  bool finished = pool->WaitFor(WaitLimit(settings_.ProbeTimeOut, 4)) == TPoolWaitResult::Finished;
  // The single-space prefix sets this wait message apart from the detail passes' messages.
  LogWaitResult(finished, "TNetProbe.PingProbe", " ");
}

void TNetProbe::StopLatePools() {
  // A late pool is asked to stop and waited for as long as its own time-outs allow; then,
  // finished or not, it is cut off so that nothing calls into the probe afterwards.
  auto bound = WaitLimit(settings_.ProbeTimeOut, 2) + std::chrono::seconds(1);
  auto stop = [&](const auto& pool) {
    // A pool that has already finished is not terminated or waited for, but it is still detached
    // below.
    if (!pool->Finished()) {
      pool->Terminate();
      pool->WaitFor(bound);
    }
    // Detach runs even when the wait ran out, so nothing the pool does afterwards reaches the
    // probe.
    pool->Detach();
  };
  for (const auto& pool : detailPools_) stop(pool);
  for (const auto& pool : pingPools_) stop(pool);
  // Clearing both lists makes a later call, such as the one from the destructor, find nothing to
  // stop.
  detailPools_.clear();
  pingPools_.clear();
}

}  // namespace quenlar
