/*
 * Picks and builds this computer's service manager. DetectLocalServiceSources gathers where
 * services live, and MakeLocalServiceManager hands those sources to the systemd backend when
 * systemctl was found, otherwise to the supervisor backend. The name check and the state-text
 * mapping are helpers for both backends.
 */
#include "platform/services/local_service_manager.h"

#include "platform/services/local_init_system.h"
#include "platform/services/supervisor_service_manager.h"
#include "platform/services/systemd_service_manager.h"
#include "platform/system/machine_root.h"

namespace quenlar {

namespace {

constexpr std::size_t kMaxServiceName = 256;

}  // namespace

TLocalServiceSources DetectLocalServiceSources() {
  return {LocalSystemctl(), kInitScriptDir, kRunDir};
}

std::unique_ptr<TServiceManager> MakeLocalServiceManager(TLocalServiceSources sources) {
  std::filesystem::path records =
      sources.SupervisorDir.empty() ? MachineRoot() / "services" : sources.SupervisorDir;
  if (sources.Systemctl) {
    // The database lock is the product's own, whichever backend runs the services.
    return MakeSystemdServiceManager({*sources.Systemctl, sources.UnitDir, records / ".lock"});
  }
  return MakeSupervisorServiceManager({records, sources.InitScriptDir, sources.RunDir});
}

bool IsValidServiceName(std::string_view name) {
  // The limit is on name.size(), so it counts bytes: a name of 200 two-byte characters is 400
  // bytes and refused.
  if (name.empty() || name.size() > kMaxServiceName || name.front() == '-') return false;
  for (char c : name) {
    auto byte = static_cast<unsigned char>(c);
    // Control bytes are those below 0x20 plus DEL; bytes from 0x80 up, as in UTF-8 names, pass.
    if (c == '/' || c == '\\' || byte < 0x20 || byte == 0x7F) return false;
  }
  return true;
}

std::uint32_t ServiceStateCode(std::string_view stateText) {
  if (stateText == "Running") return service_state::kRunning;
  if (stateText == "Start Pending") return service_state::kStartPending;
  if (stateText == "Stop Pending") return service_state::kStopPending;
  if (stateText == "Continue Pending") return service_state::kContinuePending;
  if (stateText == "Pause Pending") return service_state::kPausePending;
  if (stateText == "Paused") return service_state::kPaused;
  // Any other text, "Stopped", an empty one or one in another letter case alike, maps to stopped.
  return service_state::kStopped;
}

}  // namespace quenlar
