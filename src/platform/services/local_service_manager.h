#pragma once
// The service control manager of this computer. The one place that picks its backend: systemd
// when it is the init system (units and systemctl), otherwise the product's own supervisor
// (records and processes under ROOT/services/), which also answers status queries for the init
// scripts of /etc/init.d.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/services/service_manager.h"

namespace quenlar {

inline const std::filesystem::path kSystemdUnitDir = "/etc/systemd/system";

// Where this computer's services are kept and asked.
struct TLocalServiceSources {
  std::optional<std::string> Systemctl;             // set when systemd is the init system
  std::filesystem::path InitScriptDir;              // otherwise also the scripts of this folder
  std::filesystem::path RunDir;                     // and the pid files under this one
  std::filesystem::path UnitDir = kSystemdUnitDir;  // the units systemd's backend creates
  std::filesystem::path SupervisorDir;  // the supervisor's records; empty: ROOT/services
};
TLocalServiceSources DetectLocalServiceSources();

// With systemd, calls answer 1722 when systemctl cannot be run or answers nothing readable: the
// manager could not be asked, which is not the same as a missing service. QueryStatus answers
// 1060 for a name no service can have; the other calls 123.
std::unique_ptr<TServiceManager> MakeLocalServiceManager(TLocalServiceSources sources);

// Whether a text can name a service at all: 1 to 256 characters, no slash or backslash, no
// control character, not starting with '-' (which a tool would take for an option).
bool IsValidServiceName(std::string_view name);

// The numeric state of a Win32_Service state text ("Running", "Stopped", "Start Pending",
// "Stop Pending", …); unknown texts are stopped.
std::uint32_t ServiceStateCode(std::string_view stateText);

}  // namespace quenlar
