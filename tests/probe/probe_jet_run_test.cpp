// The probe's work on the inventory database: creation from the template, upgrade, compaction,
// and the files it refuses.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "config/reg_settings.h"
#include "file_bytes.h"
#include "platform/registry/registry.h"
#include "run_program.h"
#include "scoped_env.h"
#include "storage/event_log.h"
#include "storage/jet/jet_connection.h"
#include "storage/jet/jet_query.h"
#include "temp_dir.h"

namespace quenlar {
namespace {

class ProbeJetRunTest : public ::testing::Test {
 protected:
  TTempDir root_;
  TTempDir data_;
  TScopedEnv env_{"QUENLAR_MACHINE_ROOT", root_.Path().string()};
  std::string binDir_ = std::getenv("QUENLAR_BIN_DIR");

  void SetUp() override {
    SetMachineValue("DataDir", data_.Path().string());
    SetMachineValue("JetDB", binDir_ + "/Quenlar.mdb");
    std::ofstream out(data_.Path() / "qsr.ini", std::ios::binary);
    out << "[SectMain]\r\nVerbose=1\r\n";
  }

  void SetMachineValue(const std::string& name, const std::string& value) {
    TRegistry registry(TRootKey::LocalMachine);
    ASSERT_TRUE(registry.OpenKey(kQuenlarServerKey, true));
    registry.WriteString(name, value);
  }

  std::string JetPath() const { return (data_.Path() / "qsr.mdb").string(); }
  std::string JetSystemPath() const { return data_.Path().string() + "\\qsr.mdb"; }

  TzsEventArray Run() {
    RunProgram("skarvo", {}, {});
    TzsEventArray events;
    ReadEventLog(100000, events, (data_.Path() / "Skarvo.evt").string());
    return events;
  }

  static const TzsEventRecord* Find(const TzsEventArray& events, const std::string& prefix) {
    for (const auto& e : events) {
      if (e.Message.rfind(prefix, 0) == 0) return &e;
    }
    return nullptr;
  }
};

TEST_F(ProbeJetRunTest, ANewDatabaseIsCopiedOpenedUpgradedAndCompacted) {
  auto events = Run();
  const auto* creating = Find(events, "Creating Jet database : ");
  ASSERT_NE(creating, nullptr);
  EXPECT_EQ(creating->Message, "Creating Jet database : " + JetSystemPath());
  EXPECT_EQ(creating->Level, 4);
  const auto* version = Find(events, "Database Version (Jet) : ");
  ASSERT_NE(version, nullptr);
  EXPECT_EQ(version->Message, "Database Version (Jet) : -1");
  for (int v = 0; v <= 10; ++v) {
    EXPECT_NE(Find(events, "Database upgrade SUCCESS to version : " + std::to_string(v)), nullptr);
  }
  const auto* compacted = Find(events, "Database Compacted : ");
  ASSERT_NE(compacted, nullptr);
  EXPECT_EQ(compacted->Level, 6);
  EXPECT_NE(Find(events, "DataBase open : Duration : "), nullptr);
  EXPECT_FALSE(std::filesystem::exists(JetPath() + "x"));

  TJetConnection connection;
  connection.Open(JetPath());
  TJetQuery query(connection);
  query.SetSQL("SELECT COUNT(*) AS RowCount FROM DBVersions;");
  query.Open();
  EXPECT_EQ(query.AsInteger("RowCount"), 11);

  auto again = Run();
  const TzsEventRecord* second = nullptr;
  for (const auto& e : again) {
    if (e.Message.rfind("Database Version (Jet) : ", 0) == 0) second = &e;
  }
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->Message, "Database Version (Jet) : 10");
}

TEST_F(ProbeJetRunTest, AMissingTemplateLeavesTheNativeStoreAlone) {
  SetMachineValue("JetDB", (data_.Path() / "no-template.mdb").string());
  auto events = Run();
  const auto* missing = Find(events, "Cannot locate JetDB file, using native database only : ");
  ASSERT_NE(missing, nullptr);
  EXPECT_EQ(missing->Level, 3);
  EXPECT_NE(missing->Message.find("no-template.mdb"), std::string::npos);
  EXPECT_EQ(Find(events, "Update Terminated"), nullptr);
  EXPECT_EQ(events.back().Message.rfind("Destroy : ", 0), 0u);
  EXPECT_FALSE(std::filesystem::exists(JetPath()));
}

TEST_F(ProbeJetRunTest, AFileThatIsNoDatabaseEndsTheRunAndIsKept) {
  {
    std::ofstream out(JetPath(), std::ios::binary);
    out << std::string(2048, 'Q');
  }
  auto events = Run();
  const auto* terminated =
      Find(events, "Update Terminated : The database could not be opened cannot continue : ");
  ASSERT_NE(terminated, nullptr);
  EXPECT_NE(terminated->Message.find("not a database"), std::string::npos) << terminated->Message;
  EXPECT_EQ(test::FileBytes(JetPath()), std::string(2048, 'Q'));
}

TEST_F(ProbeJetRunTest, ADatabaseLockedByAnotherProcessEndsTheRun) {
  Run();  // creates the database
  TJetConnection holder;
  holder.Open(JetPath());
  holder.Execute("BEGIN EXCLUSIVE;");
  auto events = Run();
  holder.RollbackTrans();
  const auto* terminated =
      Find(events, "Update Terminated : The database could not be opened cannot continue : ");
  ASSERT_NE(terminated, nullptr);
  EXPECT_NE(terminated->Message.find("locked"), std::string::npos) << terminated->Message;
}

}  // namespace
}  // namespace quenlar
