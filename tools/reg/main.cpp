#include <iostream>

#include "platform/console/console.h"
#include "reg_command.h"

int main(int argc, char** argv) {
  quenlar::IgnoreBrokenPipe();
  std::vector<std::string> args(argv + 1, argv + argc);
  return quenlar::RunRegCommand(args, std::cin, std::cout, std::cerr);
}
