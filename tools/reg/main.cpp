#include <iostream>

#include "platform/console/console.h"
#include "platform/system/process_context.h"
#include "reg_command.h"

int main(int argc, char** argv) {
  quenlar::IgnoreBrokenPipe();
  quenlar::StartProcessContext();
  std::vector<std::string> args(argv + 1, argv + argc);
  return quenlar::RunRegCommand(args, std::cin, std::cout, std::cerr);
}
