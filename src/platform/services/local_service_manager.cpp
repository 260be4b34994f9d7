#include "platform/services/local_service_manager.h"

#include <vector>

#include "platform/services/local_init_system.h"
#include "platform/wmi/local_process_capture.h"
#include "platform/wmi/local_service_facts.h"
#include "util/string_utils.h"

namespace quenlar {
namespace {

constexpr std::size_t kMaxServiceName = 256;
constexpr std::size_t kMaxUnitName = 255;  // systemd's limit, suffix included
constexpr std::string_view kServiceSuffix = ".service";
constexpr std::uint32_t kAcceptStop = 0x1;

bool IsUnitNameChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ':' ||
         c == '_' || c == '.' || c == '-' || c == '@';
}

// Whether systemd could have a service unit of this name; a template ("getty@") is not a
// service that runs.
bool IsUnitServiceName(const std::string& name) {
  if (name.size() + kServiceSuffix.size() > kMaxUnitName) return false;
  for (char c : name) {
    if (!IsUnitNameChar(c)) return false;
  }
  std::size_t at = name.find('@');
  return at == std::string::npos || (at > 0 && at + 1 < name.size());
}

// A Win32_Service state text, or nothing when there is no such service.
using TStateText = std::optional<std::string>;

class TLocalServiceManager : public TServiceManager {
 public:
  explicit TLocalServiceManager(TLocalServiceSources sources) : sources_(std::move(sources)) {}

  int QueryStatus(const std::string& service, TServiceStatus& status) override {
    status = TServiceStatus{};
    if (!IsValidServiceName(service)) return service_error::kServiceDoesNotExist;
    // Windows ignores the letter case of service names, Linux does not: the name as given
    // first, then the lower-case name most units and scripts use.
    std::vector<std::string> candidates{service};
    if (std::string lower = LowerCase(service); lower != service) candidates.push_back(lower);
    for (const std::string& name : candidates) {
      int error = service_error::kSuccess;
      TStateText state = sources_.Systemctl ? SystemdState(name, error) : InitScriptState(name);
      if (error != service_error::kSuccess) return error;
      if (!state) continue;
      status.currentState = ServiceStateCode(*state);
      status.controlsAccepted = status.currentState == service_state::kRunning ? kAcceptStop : 0;
      return service_error::kSuccess;
    }
    return service_error::kServiceDoesNotExist;
  }

 private:
  // `error` is set when systemctl could not be asked.
  TStateText SystemdState(const std::string& name, int& error) const {
    if (!IsUnitServiceName(name)) return std::nullopt;
    std::optional<std::string> output = CaptureProgramOutput(
        *sources_.Systemctl, {"show", "--property=LoadState,ActiveState,SubState", "--no-pager",
                              "--", name + std::string(kServiceSuffix)});
    std::optional<TSystemdUnitState> unit = ParseSystemdShow(output.value_or(""));
    if (!unit) {
      error = service_error::kRpcServerUnavailable;
      return std::nullopt;
    }
    // A unit that is only referenced (not-found) is no service; a masked one still exists.
    if (unit->Load == "not-found") return std::nullopt;
    return ServiceStateFromSystemd(unit->Active, unit->Sub);
  }

  TStateText InitScriptState(const std::string& name) const {
    if (!IsInitScriptService(sources_.InitScriptDir / name)) return std::nullopt;
    return std::string(InitScriptRunning(sources_.RunDir, name) ? "Running" : "Stopped");
  }

  TLocalServiceSources sources_;
};

}  // namespace

TLocalServiceSources DetectLocalServiceSources() {
  return {LocalSystemctl(), kInitScriptDir, kRunDir};
}

std::unique_ptr<TServiceManager> MakeLocalServiceManager(TLocalServiceSources sources) {
  return std::make_unique<TLocalServiceManager>(std::move(sources));
}

bool IsValidServiceName(std::string_view name) {
  if (name.empty() || name.size() > kMaxServiceName || name.front() == '-') return false;
  for (char c : name) {
    auto byte = static_cast<unsigned char>(c);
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
  return service_state::kStopped;
}

}  // namespace quenlar
