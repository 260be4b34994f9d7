// The result handlers: what the pools learnt about a computer goes into both stores under the
// probe's Lock, the ping statistics of the run grow, and computers that failed are remembered so
// that the later passes of the run skip them.
#include "logging/log_event.h"
#include "probe/net_probe.h"
#include "probe/timing_text.h"
#include "storage/jet/dm_quenlar_db.h"
#include "storage/native/software_database.h"
#include "util/exception.h"
#include "util/string_list.h"
#include "util/string_utils.h"
#include "util/text_encoding.h"

namespace quenlar {

namespace {
constexpr const char* kOnlineStatusProc = "DB.ComputerUpdateOnlineStatus";
constexpr std::size_t kStoredNameChars = 16;

// The name as the native record keeps it: trimmed and cut to its 16 characters.
std::string StoredName(const std::string& name) {
  return Cp1252ToUtf8(Utf8ToCp1252(Trim(name)).substr(0, kStoredNameChars));
}
}  // namespace

void TNetProbe::AddPingSample(bool success, std::uint32_t milliseconds) {
  if (!success) return;
  ++PingCount;
  PingTotalMS += milliseconds;
}

void TNetProbe::EnqOnComplete() {
  std::lock_guard guard(Lock);
  LogMsg("Completed Network Scan.", log_level::kDebug, "TNetProbe.EnqOnComplete", "");
}

void TNetProbe::UserEnqOnComplete() {
  std::lock_guard guard(Lock);
  LogMsg("Completed User Enquiry.", log_level::kInfo, "TNetProbe.UserEnqOnComplete", "");
}

// A database write that fails has been logged by the database module; the native store still
// gets its write.
void TNetProbe::WithJet(const std::function<void(TdmQuenlar_DB&)>& write) {
  if (!UseJet) return;
  try {
    write(*JetDB);
  } catch (const std::exception&) {
    // Logged by the database module.
  }
}

void TNetProbe::MarkOffline(const std::string& computer, bool jetOnline) {
  Unreachable.Add(computer);
  WithJet([&](TdmQuenlar_DB& jet) { jet.UpdateComputerOnlineStatus(computer, jetOnline); });
  if (UseNative) {
    std::string error;
    if (!NativeDB->ComputerUpdateOnlineStatus(computer, false, false, error)) {
      LogMsg(error, log_level::kError, kOnlineStatusProc, computer);
    }
  }
}

void TNetProbe::EnqOnFail(const std::string& computer, bool, const TPingResults&,
                          const std::string&, int) {
  std::lock_guard guard(Lock);
  MarkOffline(computer, false);
}

void TNetProbe::UserEnqOnFail(const std::string& computer, bool, const TPingResults& results,
                              const std::string&, int) {
  std::lock_guard guard(Lock);
  MarkOffline(computer, results.Success);
}

void TNetProbe::EnqOnSuccess(const TMachineInfoRec_QS2& record, int, const TPingResults& results) {
  std::lock_guard guard(Lock);
  AddPingSample(results.Success, results.TimeMS);
  const std::string name = StoredName(record.ComputerName);
  WithJet([&](TdmQuenlar_DB& jet) { jet.UpdateComputerHWUserInfo(record, false); });
  if (UseNative) {
    std::string error;
    if (!NativeDB->ComputerUpdateHWUserInfo(record, results.Success && results.Pinged, error)) {
      LogMsg(error, log_level::kError, "DB.ComputerUpdateHWUserInfo", name);
    }
  }
  TStringList lines;
  lines.SetText(Trim(record.SoftwareList));
  if (lines.Empty()) return;
  // Under the name the database knows the computer by, the one its record was just written with.
  WithJet(
      [&](TdmQuenlar_DB& jet) { jet.UpdateSoftwareInstalls(record.ComputerName, lines, false); });
  if (UseNative) {
    TDateTime timer = Now();
    std::string error;
    if (NativeDB->ComputerUpdateInstalls(record.ComputerName, lines, error)) {
      LogMsg("ComputerUpdateInstalls for " + name + " " + TimingText(timer, Now()),
             log_level::kDebug, "TNetProbe.EnqOnSuccess", name);
    } else {
      LogMsg("DB.ComputerUpdateInstalls FAILED for computer " + name + " : " + error,
             log_level::kError, "TNetProbe.EnqOnSuccess", name);
    }
  }
}

void TNetProbe::UserEnqOnSuccess(const TMachineInfoRec_QS2& record, int,
                                 const TPingResults& results) {
  std::lock_guard guard(Lock);
  AddPingSample(results.Success, results.TimeMS);
  WithJet([&](TdmQuenlar_DB& jet) { jet.UpdateComputerUserInfo(record.ComputerName, record); });
  if (UseNative) {
    std::string error;
    long position = NativeDB->ComputerUpdateUserInfo(record.ComputerName, record, error);
    if (position < 0 || !NativeDB->ComputerUpdateOnlineStatusAt(
                            position, results.Success && results.Pinged, error)) {
      LogMsg(error, log_level::kError, kOnlineStatusProc, record.ComputerName);
    }
  }
}

void TNetProbe::PingOnSuccessEx(const std::string& host, int, const TICMPReply& reply) {
  std::lock_guard guard(Lock);
  LogMsg(reply.Status, log_level::kDebug, "TNetProbe.PingOnSuccessEx", host);
  AddPingSample(reply.Success, reply.RoundTripMS);
  WithJet([&](TdmQuenlar_DB& jet) { jet.UpdateComputerOnlineStatus(host, reply.Success); });
  if (UseNative) {
    std::string error;
    if (!NativeDB->ComputerUpdateOnlineStatus(host, reply.Success, false, error)) {
      LogMsg(error, log_level::kError, kOnlineStatusProc, host);
    }
  }
}

}  // namespace quenlar
