// quenlar-labdir: starts, stops and shows the directory servers of a lab (one slapd per domain
// of kind "domain", on its controller's lab address), so that serverless LDAP paths of the
// lab's domains reach them.
#include <iostream>
#include <string>
#include <vector>

#include "labdir/lab_directory.h"
#include "platform/console/console.h"
#include "platform/system/process_context.h"
#include "util/display_text.h"
#include "util/exception.h"

namespace {

// Help goes to standard output with exit 0, while misuse prints the same text to standard error
// with exit 2.
void PrintUsage(std::ostream& out) {
  out << "usage: quenlar-labdir start|stop|status [LAB]\n"
         "  start    load and start a directory server for every domain of kind domain\n"
         "  stop     stop them\n"
         "  status   show which run and where\n"
         "LAB is the lab folder (default: QUENLAR_LAB_DIR).\n";
}

// Writes one line per server: the escaped domain and suffix, the URI or "-" when it is empty, the
// note, and the process id only when it is positive. An empty list prints one explanatory line
// instead.
void PrintServers(const std::vector<quenlar::TLabDirectoryServer>& servers, std::ostream& out) {
  using quenlar::EscapeControlChars;
  if (servers.empty()) out << "the lab has no domain of kind domain\n";
  for (const quenlar::TLabDirectoryServer& server : servers) {
    out << EscapeControlChars(server.domain) << "  " << EscapeControlChars(server.suffix) << "  "
        << (server.uri.empty() ? "-" : server.uri) << "  " << server.note;
    if (server.pid > 0) out << " (process " << server.pid << ")";
    out << "\n";
  }
}

}  // namespace

int main(int argc, char** argv) {
  using namespace quenlar;
  IgnoreBrokenPipe();
  // Copies the arguments after the program name. The help flag is checked before validation, so it
  // wins even when extra arguments follow.
  std::vector<std::string> args(argv + 1, argv + argc);
  if (!args.empty() && (args[0] == "--help" || args[0] == "-h")) {
    PrintUsage(std::cout);
    return 0;
  }
  if (args.empty() || args.size() > 2 ||
      (args[0] != "start" && args[0] != "stop" && args[0] != "status")) {
    PrintUsage(std::cerr);
    return 2;
  }
  try {
    // Starting the process context inside the try means a failure while loading settings is
    // reported as an escaped message with exit code 1.
    StartProcessContext();
    // A LAB argument overrides the setting. An empty path from either source ends with exit code 2
    // before any server is started or stopped.
    std::filesystem::path lab =
        args.size() == 2 ? std::filesystem::path(args[1]) : ProcessContext()->settings.labDirectory;
    if (lab.empty()) {
      std::cerr << "quenlar-labdir: no lab: give LAB or set QUENLAR_LAB_DIR\n";
      return 2;
    }
    if (args[0] == "start") {
      PrintServers(StartLabDirectory(lab), std::cout);
    } else if (args[0] == "stop") {
      PrintServers(StopLabDirectory(lab), std::cout);
    } else {
      PrintServers(LabDirectoryStatus(lab), std::cout);
    }
    return 0;
  } catch (const std::exception& error) {
    std::cerr << "quenlar-labdir: " << EscapeControlChars(DescribeException(error)) << "\n";
    return 1;
  }
}
