#pragma once
// Facts about the running program file.
#include <filesystem>
#include <string>

namespace quenlar {

std::string ProgramFileName();             // e.g. "skarvo"
std::filesystem::path ProgramDirectory();  // folder of the program file
std::string ProgramFileVersion();          // "major.minor.release.build" from the build

}  // namespace quenlar
