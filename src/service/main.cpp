// ostrend: the scheduler daemon. Run by the service manager in the foreground; "/INSTALL" and
// "/UNINSTALL" (optionally with "/SILENT") register it with the service manager or remove it.
#include <cstdio>
#include <string>
#include <vector>

#include "lab/lab_backends.h"
#include "platform/system/process_context.h"
#include "platform/system/program_info.h"
#include "service/daemon_environment.h"
#include "service/name_server_host.h"
#include "service/quenlar_server.h"
#include "service/service_application.h"
#include "service/service_install.h"
#include "util/exception.h"

namespace {

// Exit code 0 when help was asked for on stdout, 2 when the usage follows a bad argument on
// stderr.
int Usage(std::FILE* out) {
  std::fprintf(out,
               "usage: ostrend [/INSTALL | /UNINSTALL] [/SILENT]\n"
               "  without switches: runs the scheduler in the foreground until SIGTERM or "
               "SIGINT\n"
               "  /INSTALL    registers the service QuenlarServer with this computer's service "
               "manager\n"
               "  /UNINSTALL  removes it\n"
               "  /SILENT     says nothing on success\n"
               "  switches are taken as /NAME, -NAME or --name, letter case ignored\n");
  return out == stdout ? 0 : 2;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace quenlar;
  std::vector<std::string> args(argv + 1, argv + argc);
  for (const std::string& arg : args) {
    // Help is checked before any other parsing, so it wins over unknown arguments anywhere in the
    // list.
    if (arg == "--help" || arg == "-h") return Usage(stdout);
  }
  TRegistrationRequest request = ParseRegistrationSwitches(args);
  if (!request.unknown.empty()) {
    // Only the first unknown argument is named.
    std::fprintf(stderr, "ostrend: unknown argument \"%s\"\n", request.unknown.front().c_str());
    return Usage(stderr);
  }
  try {
    // The process context is started before either path; registration returns its own exit code
    // without starting the daemon.
    StartProcessContext();
    if (request.action != TRegistration::None) {
      // The program's own path, built from its directory and file name, is passed to
      // RunRegistration.
      return RunRegistration(request, (ProgramDirectory() / ProgramFileName()).string());
    }
    auto context = ProcessContext();
    const TProcessSettings& settings = context->settings;
    std::string error;
    // A bad clock setting ends the process with exit code 2 before any service object is made.
    if (!InstallDaemonClock(settings, error)) {
      std::fprintf(stderr, "ostrend: %s\n", error.c_str());
      return 2;
    }
    InstallLabBackends();
    TServiceApplication application(kServiceName, settings.syslogSocket.string());
    application.HandleStopSignals();
    TQuenlarServer server(application);
    TNameServerHost nameServer;
    // The server starts and stops the name server only through these callbacks, and the name
    // server's log lines go to the server's Log. The captured references stay valid because both
    // objects live until main returns.
    server.StartNameServer = [&nameServer, &server] {
      nameServer.Start(
          [&server](const std::string& msg, int level, const std::string& procName,
                    const std::string& computer) { server.Log(msg, level, procName, computer); });
    };
    server.StopNameServer = [&nameServer] { nameServer.Stop(); };
    // Returns after the stop sequence has run; the nameServer destructor calls Stop again, which
    // does nothing once the thread has been reset.
    server.ServiceExecute();
  } catch (const std::exception& error) {
    // Any exception that escapes setup or the service gives exit code 1.
    std::fprintf(stderr, "ostrend: %s\n", DescribeException(error).c_str());
    return 1;
  }
  return 0;
}
