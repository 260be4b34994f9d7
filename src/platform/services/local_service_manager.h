#pragma once
// The service control manager of this computer, answering from its init system: systemd's
// units through systemctl, or the init scripts of /etc/init.d with their pid files.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/services/service_manager.h"

namespace quenlar {

// Where this computer's services are asked.
struct TLocalServiceSources {
  std::optional<std::string> Systemctl;  // set when systemd is the init system
  std::filesystem::path InitScriptDir;   // otherwise the scripts of this folder
  std::filesystem::path RunDir;          // and the pid files under this one
};
TLocalServiceSources DetectLocalServiceSources();

// QueryStatus answers 1722 when systemctl cannot be run or answers nothing readable: the
// manager could not be asked, which is not the same as a missing service.
std::unique_ptr<TServiceManager> MakeLocalServiceManager(TLocalServiceSources sources);

// Whether a text can name a service at all: 1 to 256 characters, no slash or backslash, no
// control character, not starting with '-' (which a tool would take for an option).
bool IsValidServiceName(std::string_view name);

// The numeric state of a Win32_Service state text ("Running", "Stopped", "Start Pending",
// "Stop Pending", …); unknown texts are stopped.
std::uint32_t ServiceStateCode(std::string_view stateText);

}  // namespace quenlar
