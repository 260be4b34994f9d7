/*
 * Each test gets a fresh machine root and data directory: env_ names root_ as the machine root,
 * SetUp stores data_'s path there as DataDir, and WriteSettings and Events then work on qsr.ini
 * and Skarvo.evt in that directory. Subclasses that override SetUp call this one first.
 */
#pragma once
// A machine root and a data directory for runs of the built probe, with readers for what the
// run filed in the event log.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "config/reg_settings.h"
#include "platform/registry/registry.h"
#include "scoped_env.h"
#include "storage/event_log.h"
#include "temp_dir.h"

namespace quenlar {

class ProbeRunTest : public ::testing::Test {
 protected:
  TTempDir root_;
  TTempDir data_;
  // Declared after root_, so root_ already exists when this initializer reads its path.
  TScopedEnv env_{"QUENLAR_MACHINE_ROOT", root_.Path().string()};

  void SetUp() override { SetMachineValue("DataDir", data_.Path().string()); }

  void SetMachineValue(const std::string& name, const std::string& value) {
    TRegistry registry(TRootKey::LocalMachine);
    ASSERT_TRUE(registry.OpenKey(kQuenlarServerKey, true));
    registry.WriteString(name, value);
  }

  // The file is replaced on each call, and extra follows mainKeys with no separator, so mainKeys
  // must end in a line break when extra holds a section.
  void WriteSettings(const std::string& mainKeys, const std::string& extra = "") {
    std::ofstream out(data_.Path() / "qsr.ini", std::ios::binary);
    out << "[SectMain]\r\n" << mainKeys << extra;
  }

  std::string EventLog() const { return (data_.Path() / "Skarvo.evt").string(); }

  TzsEventArray Events() const {
    TzsEventArray events;
    ReadEventLog(100000, events, EventLog());
    return events;
  }

  static std::vector<std::string> Messages(const TzsEventArray& events) {
    std::vector<std::string> messages;
    for (const auto& e : events) messages.push_back(e.Message);
    return messages;
  }
};

}  // namespace quenlar
