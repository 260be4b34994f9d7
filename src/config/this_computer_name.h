#pragma once
#include <string>

namespace quenlar {

// The operating system's name for this computer; failing that, the name the local registry
// keeps; failing both, raises Exception "GetComputerName failed.".
std::string ThisComputerName();

}  // namespace quenlar
