/*
 * Gives each test its own temporary directory and points QUENLAR_MACHINE_ROOT at it for the test's
 * lifetime, so every hive file the registry code writes lands there. The helpers name the machine
 * hive file and the users folder under that root, and read or write whole files byte for byte.
 */
#pragma once
// A machine root of its own for each test, so no test touches the real registry.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "scoped_env.h"
#include "temp_dir.h"

namespace quenlar {

class RegistryFixture : public ::testing::Test {
 protected:
  std::filesystem::path MachineHivePath() const {
    return dir_.Path() / "registry" / "HKEY_LOCAL_MACHINE.reg";
  }
  std::filesystem::path UsersFolder() const { return dir_.Path() / "registry" / "HKEY_USERS"; }
  static std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }
  static void WriteFile(const std::filesystem::path& path, const std::string& text) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
  }

  TTempDir dir_;
  // Declared after dir_ so that dir_ is built first: root_ reads dir_.Path() while it is being
  // initialised.
  TScopedEnv root_{"QUENLAR_MACHINE_ROOT", dir_.Path().string()};
};

}  // namespace quenlar
