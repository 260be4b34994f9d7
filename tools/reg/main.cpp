// quenlar-reg: reads and changes this computer's registry as Windows' reg.exe does; the hosts of
// the lab named by QUENLAR_LAB_DIR answer for "\\NAME\..." keys, read-only.
#include <iostream>

#include "lab/lab_backends.h"
#include "platform/console/console.h"
#include "platform/system/process_context.h"
#include "reg_command.h"
#include "util/display_text.h"
#include "util/exception.h"

int main(int argc, char** argv) {
  using namespace quenlar;
  IgnoreBrokenPipe();
  try {
    StartProcessContext();
    if (!ProcessContext()->settings.labDirectory.empty()) {
      InstallLabBackends()->Lab();  // a faulty lab is reported once, before the command runs
    }
  } catch (const std::exception& error) {
    std::cerr << "ERROR: " << EscapeControlChars(DescribeException(error)) << "\n";
    return 1;
  }
  std::vector<std::string> args(argv + 1, argv + argc);
  return RunRegCommand(args, std::cin, std::cout, std::cerr);
}
