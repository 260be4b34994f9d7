// quenlar-net: asks the platform's routed network calls about a computer: name resolution,
// ICMP echo, ARP, server information, browse lists, WinNT containers, disk lists, service
// states and WQL. The lab named by QUENLAR_LAB_DIR answers for its hosts.
#include <iostream>

#include "lab/lab_backends.h"
#include "net_commands.h"
#include "platform/console/console.h"
#include "platform/system/process_context.h"
#include "util/display_text.h"
#include "util/exception.h"

int main(int argc, char** argv) {
  using namespace quenlar;
  IgnoreBrokenPipe();
  std::vector<std::string> args(argv + 1, argv + argc);
  try {
    StartProcessContext();
    if (!ProcessContext()->settings.labDirectory.empty()) {
      InstallLabBackends()->Lab();  // a faulty lab is reported once, before any command runs
    }
    return RunNetCommand(args, std::cout, std::cerr);
  } catch (const std::exception& error) {
    std::cerr << EscapeControlChars(DescribeException(error)) << "\n";
    return 1;
  }
}
