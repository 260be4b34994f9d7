#include <iostream>

#include "reg_command.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  return quenlar::RunRegCommand(args, std::cin, std::cout, std::cerr);
}
