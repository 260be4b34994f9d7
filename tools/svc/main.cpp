// quenlar-svc: lists, asks about, starts and stops the services of this computer (systemd or
// the product's supervisor) or of a lab host (--computer, with QUENLAR_LAB_DIR naming the lab).
#include <iostream>

#include "lab/lab_backends.h"
#include "platform/console/console.h"
#include "platform/system/process_context.h"
#include "svc_commands.h"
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
    return RunSvcCommand(args, std::cout, std::cerr);
  } catch (const std::exception& error) {
    std::cerr << "quenlar-svc: " << EscapeControlChars(DescribeException(error)) << "\n";
    return 1;
  }
}
