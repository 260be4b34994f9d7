/*
 * Reads the registration switches from the command line and carries them out through the local
 * service manager. ParseRegistrationSwitches sorts every argument into an action, the silent flag
 * or the unknown list. RunRegistration opens the manager, creates or deletes the service under
 * kServiceName, and passes the result code to Report. Report turns that code into a printed
 * message and the program's exit status.
 */
#include "service/service_install.h"

#include <cstdio>

#include "platform/services/service_manager.h"
#include "platform/system/system_error_text.h"
#include "service/quenlar_server.h"
#include "util/string_utils.h"

namespace quenlar {

namespace {

// "NAME" with one of the prefixes / - --, letter case ignored.
bool IsSwitch(const std::string& arg, const char* name) {
  // "--" is tried before "-": with "-" first, "--install" would leave "-install" and fail to
  // match. The first prefix that matches decides the result.
  for (const char* prefix : {"--", "-", "/"}) {
    std::string text = prefix;
    if (arg.rfind(text, 0) == 0) return SameText(arg.substr(text.size()), name);
  }
  return false;
}

int Report(bool silent, int code, const std::string& success, const std::string& failure) {
  // Code 0 is success; any other value is a system error code.
  if (code == 0) {
    if (!silent) std::printf("%s\n", success.c_str());
    return 0;
  }
  // A failure is said even when silent: a silent install that did nothing must not look done.
  std::fprintf(stderr, "%s: %d %s\n", failure.c_str(), code, SystemErrorText(code).c_str());
  // Any failure gives exit status 1; the system code itself appears only in the stderr text.
  return 1;
}

}  // namespace

TRegistrationRequest ParseRegistrationSwitches(const std::vector<std::string>& args) {
  TRegistrationRequest request;
  for (const std::string& arg : args) {
    // A later INSTALL or UNINSTALL replaces an earlier one, so "/install /uninstall" ends as
    // Uninstall. SILENT may appear anywhere.
    if (IsSwitch(arg, "INSTALL")) {
      request.action = TRegistration::Install;
    } else if (IsSwitch(arg, "UNINSTALL")) {
      request.action = TRegistration::Uninstall;
    } else if (IsSwitch(arg, "SILENT")) {
      request.silent = true;
    } else {
      request.unknown.push_back(arg);
    }
  }
  return request;
}

int RunRegistration(const TRegistrationRequest& request, const std::string& program) {
  int error = 0;
  auto manager = TServiceManager::Open("", error);
  if (!manager) {
    return Report(request.silent, error, "", "The service manager could not be opened");
  }
  if (request.action == TRegistration::Install) {
    TServiceConfig config;
    config.displayName = kServiceName;
    config.binaryPath = program;
    config.startType = service_start::kAutomatic;
    config.account = "LocalSystem";
    config.waitHintMs = 5000;
    return Report(request.silent, manager->CreateService(kServiceName, config),
                  "Service installed successfully", "Service could not be installed");
  }
  return Report(request.silent, manager->DeleteService(kServiceName),
                "Service uninstalled successfully", "Service could not be uninstalled");
}

}  // namespace quenlar
