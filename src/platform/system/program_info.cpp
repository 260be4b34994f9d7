#include "platform/system/program_info.h"

#include <system_error>

#ifndef QUENLAR_FILE_VERSION
#define QUENLAR_FILE_VERSION "0.0.0.0"
#endif

namespace quenlar {

namespace {
std::filesystem::path ProgramPath() {
  std::error_code error;
  auto path = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::filesystem::path() : path;
}
}  // namespace

std::string ProgramFileName() {
  auto name = ProgramPath().filename().string();
  return name.empty() ? std::string("quenlar") : name;
}

std::filesystem::path ProgramDirectory() {
  return ProgramPath().parent_path();
}

std::string ProgramFileVersion() {
  return QUENLAR_FILE_VERSION;
}

}  // namespace quenlar
