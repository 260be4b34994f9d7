#pragma once
// quenlar-reg: the reg command of Windows over this computer's registry.
//   query KEY [/v NAME | /ve] [/s]
//   add KEY [/v NAME | /ve] [/t TYPE] [/s SEP] [/d DATA] [/f]
//   delete KEY [/v NAME | /ve | /va] [/f]
//   import FILE
//   export KEY FILE [/y]
#include <iosfwd>
#include <string>
#include <vector>

namespace quenlar {

// Runs one command (args without the program name); returns the exit code (0 or 1).
int RunRegCommand(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
                  std::ostream& err);

}  // namespace quenlar
