/*
 * Implements quenlar-svc's four commands over a TServiceManager. RunSvcCommand first checks for
 * help, then ParseCall turns the arguments into a TSvcCall. Open then gets a manager for this
 * computer or the named one, and one handler writes to `out`. Usage errors exit with 2 and print
 * the usage text on `err`. Manager errors go through Fail, which prints the code and its system
 * text and exits with 1. Service names, display names and other manager texts are escaped before
 * they are printed.
 */
#include "svc_commands.h"

#include <memory>

#include "platform/services/service_manager.h"
#include "platform/system/system_error_text.h"
#include "util/display_text.h"

namespace quenlar {

namespace {

// Process exit codes, matching the usage text.
constexpr int kFailed = 1;
constexpr int kUsage = 2;

// Any state not listed prints as "unknown".
std::string StateText(std::uint32_t state) {
  switch (state) {
    case service_state::kStopped:
      return "stopped";
    case service_state::kStartPending:
      return "start-pending";
    case service_state::kStopPending:
      return "stop-pending";
    case service_state::kRunning:
      return "running";
    case service_state::kContinuePending:
      return "continue-pending";
    case service_state::kPausePending:
      return "pause-pending";
    case service_state::kPaused:
      return "paused";
    default:
      return "unknown";
  }
}

std::string StartTypeText(std::uint32_t startType) {
  switch (startType) {
    case service_start::kBoot:
      return "boot";
    case service_start::kSystem:
      return "system";
    case service_start::kAutomatic:
      return "automatic";
    case service_start::kDemand:
      // The demand start type is shown as "manual".
      return "manual";
    case service_start::kDisabled:
      return "disabled";
    default:
      return "unknown";
  }
}

// Every text a service manager hands back may come from another computer: shown escaped.
std::string Shown(const std::string& text) {
  return EscapeControlChars(text);
}

struct TSvcCall {
  std::string computer;  // empty: this computer
  std::string command;
  std::string service;
};

// The manager's code is only printed; the process exit code is always kFailed.
int Fail(std::ostream& err, const std::string& what, int code) {
  err << "quenlar-svc: " << Shown(what) << ": error " << code << ": " << SystemErrorText(code)
      << "\n";
  return kFailed;
}

int List(TServiceManager& manager, const TSvcCall& call, std::ostream& out, std::ostream& err) {
  std::vector<TServiceEntry> services;
  if (int error = manager.EnumServices(services)) return Fail(err, "list", error);
  for (const TServiceEntry& entry : services) {
    out << Shown(entry.name) << "\t" << StateText(entry.status.currentState) << "\t"
        << Shown(entry.displayName) << "\n";
  }
  // " on " and the computer name appear only for a remote call, for example "12 services listed on
  // hostA." against "12 services listed.".
  out << services.size() << " services listed" << (call.computer.empty() ? "" : " on ")
      << Shown(call.computer) << ".\n";
  return 0;
}

int Status(TServiceManager& manager, const TSvcCall& call, std::ostream& out, std::ostream& err) {
  TServiceStatus status;
  if (int error = manager.QueryStatus(call.service, status)) {
    return Fail(err, "status " + call.service, error);
  }
  TServiceConfig config;
  // A config query that fails is not an error: the state is still printed, and the config lines
  // are skipped.
  bool haveConfig = manager.QueryConfig(call.service, config) == 0;
  out << Shown(call.service);
  if (haveConfig && !config.displayName.empty()) out << " - " << Shown(config.displayName);
  out << "\n     State: " << StateText(status.currentState) << "\n";
  if (haveConfig) {
    if (!config.description.empty()) out << "  Description: " << Shown(config.description) << "\n";
    if (!config.binaryPath.empty()) {
      out << "   Program: " << Shown(config.binaryPath);
      for (const std::string& argument : config.arguments) out << " " << Shown(argument);
      out << "\n";
    }
    // An empty account is shown as LocalSystem.
    out << "   Account: " << Shown(config.account.empty() ? "LocalSystem" : config.account) << "\n"
        << "     Start: " << StartTypeText(config.startType) << "\n";
  }
  return 0;
}

int Start(TServiceManager& manager, const TSvcCall& call, std::ostream& out, std::ostream& err) {
  if (int error = manager.StartService(call.service)) {
    return Fail(err, "start " + call.service, error);
  }
  // "running" is printed from StartService's success alone; the state is not queried again.
  out << Shown(call.service) << ": running\n";
  return 0;
}

int Stop(TServiceManager& manager, const TSvcCall& call, std::ostream& out, std::ostream& err) {
  TServiceStatus status;
  if (int error = manager.StopService(call.service, status)) {
    return Fail(err, "stop " + call.service, error);
  }
  // The state printed is the one StopService filled in, which may be stop-pending rather than
  // stopped.
  out << Shown(call.service) << ": " << StateText(status.currentState) << "\n";
  return 0;
}

// The call a command line asks for; false with the reason on `err` when it asks for none.
bool ParseCall(const std::vector<std::string>& args, TSvcCall& call, std::ostream& err) {
  std::vector<std::string> words;
  for (std::size_t i = 0; i < args.size(); ++i) {
    // The word after --computer is taken as the name even if it begins with "-". A repeated
    // --computer keeps the last name.
    if (args[i] == "--computer") {
      if (i + 1 >= args.size()) {
        err << "quenlar-svc: --computer needs a computer name\n";
        return false;
      }
      call.computer = args[++i];
    } else if (args[i].starts_with("-")) {
      err << "quenlar-svc: unknown option " << Shown(args[i]) << "\n";
      return false;
    } else {
      words.push_back(args[i]);
    }
  }
  if (words.empty()) {
    err << "quenlar-svc: no command given\n";
    return false;
  }
  call.command = words[0];
  std::size_t wanted = call.command == "list" ? 1 : 2;
  bool known = call.command == "list" || call.command == "status" || call.command == "start" ||
               call.command == "stop";
  if (!known) {
    err << "quenlar-svc: unknown command " << Shown(call.command) << "\n";
    return false;
  }
  // For example "status" alone needs one service name, and "list foo" takes no service name.
  if (words.size() != wanted) {
    err << "quenlar-svc: " << call.command
        << (wanted == 1 ? " takes no service name\n" : " needs one service name\n");
    return false;
  }
  if (wanted == 2) call.service = words[1];
  return true;
}

}  // namespace

void PrintSvcUsage(std::ostream& out) {
  out << "usage: quenlar-svc [--computer NAME] COMMAND [SERVICE]\n"
         "  list            every service with its state and display name\n"
         "  status SERVICE  the state and configuration of a service\n"
         "  start SERVICE   starts a service and waits until it runs\n"
         "  stop SERVICE    stops a service and waits until it has stopped\n"
         "  --computer NAME asks another computer (a lab host) instead of this one\n"
         "  --help          shows this text\n"
         "Exit codes: 0 done, 1 the service manager refused (its error code and text are\n"
         "shown), 2 a command line that cannot be used.\n";
}

int RunSvcCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  // --help or -h anywhere wins, even when other arguments are invalid.
  for (const std::string& arg : args) {
    if (arg == "--help" || arg == "-h") {
      PrintSvcUsage(out);
      return 0;
    }
  }
  TSvcCall call;
  if (!ParseCall(args, call, err)) {
    PrintSvcUsage(err);
    return kUsage;
  }
  int error = 0;
  // Open returns null on failure and puts the manager's code in `error`.
  std::unique_ptr<TServiceManager> manager = TServiceManager::Open(call.computer, error);
  if (!manager) {
    return Fail(err, call.computer.empty() ? "this computer" : call.computer, error);
  }
  if (call.command == "list") return List(*manager, call, out, err);
  if (call.command == "status") return Status(*manager, call, out, err);
  if (call.command == "start") return Start(*manager, call, out, err);
  // ParseCall admits only four commands, so whatever is left here is "stop".
  return Stop(*manager, call, out, err);
}

}  // namespace quenlar
