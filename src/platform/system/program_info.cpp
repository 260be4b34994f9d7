/*
 * Reports the running program's file name, folder and build version, finding the program file
 * through the /proc/self/exe link.
 */
#include "platform/system/program_info.h"

#include <system_error>

#ifndef QUENLAR_FILE_VERSION
// A build that defines no version reports 0.0.0.0.
#define QUENLAR_FILE_VERSION "0.0.0.0"
#endif

namespace quenlar {

namespace {
std::filesystem::path ProgramPath() {
  std::error_code error;
  auto path = std::filesystem::read_symlink("/proc/self/exe", error);
  // An unreadable link gives an empty path: ProgramDirectory then returns an empty path, and
  // ProgramFileName falls back to "quenlar".
  return error ? std::filesystem::path() : path;
}
}  // namespace

std::string ProgramFileName() {
  // Every log record names the program: read the link once.
  static const std::string name = [] {
    auto file = ProgramPath().filename().string();
    return file.empty() ? std::string("quenlar") : file;
  }();
  return name;
}

std::filesystem::path ProgramDirectory() {
  return ProgramPath().parent_path();
}

std::string ProgramFileVersion() {
  return QUENLAR_FILE_VERSION;
}

}  // namespace quenlar
