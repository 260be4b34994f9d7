#pragma once
// The registration switches: "INSTALL" and "UNINSTALL" (as /INSTALL, -INSTALL or --install,
// letter case ignored), optionally with "SILENT" in the same forms, register the daemon with
// this computer's service manager or remove it.
#include <string>
#include <vector>

namespace quenlar {

enum class TRegistration { None, Install, Uninstall };

struct TRegistrationRequest {
  TRegistration action = TRegistration::None;
  bool silent = false;
  std::vector<std::string> unknown;  // arguments that are none of the switches
};

TRegistrationRequest ParseRegistrationSwitches(const std::vector<std::string>& args);

// Registers `program` as the service (automatic start, the system account) or removes it; the
// outcome is printed unless silent. Returns the program's exit status.
int RunRegistration(const TRegistrationRequest& request, const std::string& program);

}  // namespace quenlar
