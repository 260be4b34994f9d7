/*
 * Gives each configuration test a fresh machine root and data directory, with QUENLAR_MACHINE_ROOT
 * pointed at the root for the test's lifetime, plus helpers that write and read data-directory
 * files byte for byte.
 */
#pragma once
// A machine root and a data directory of their own for each test.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "scoped_env.h"
#include "temp_dir.h"

namespace quenlar {

class ConfigTest : public ::testing::Test {
 protected:
  TTempDir root_;
  TTempDir data_;
  // Declared after root_, so the root path exists when the variable is set, and the variable is
  // restored before the directory is removed.
  TScopedEnv env_{"QUENLAR_MACHINE_ROOT", root_.Path().string()};

  std::string DataPath(const std::string& name) const { return (data_.Path() / name).string(); }

  // Binary mode keeps "\r\n" and other bytes exactly as given, which the INI and list tests depend
  // on.
  void WriteFile(const std::string& name, const std::string& bytes) const {
    std::ofstream out(data_.Path() / name, std::ios::binary);
    out << bytes;
  }

  std::string ReadFile(const std::string& name) const {
    std::ifstream in(data_.Path() / name, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
  }
};

}  // namespace quenlar
