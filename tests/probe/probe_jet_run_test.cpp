// The probe's work on the inventory database: creation from the template, upgrade, compaction,
// and the files it refuses.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "config/reg_settings.h"
#include "file_bytes.h"
#include "inventory/machine_info.h"
#include "platform/registry/registry.h"
#include "run_program.h"
#include "scoped_env.h"
#include "storage/event_log.h"
#include "storage/jet/jet_connection.h"
#include "storage/jet/jet_query.h"
#include "storage/native/software_database.h"
#include "temp_dir.h"

namespace quenlar {
namespace {

class ProbeJetRunTest : public ::testing::Test {
 protected:
  TTempDir root_;
  TTempDir data_;
  // Declared after root_ because its initializer reads root_'s path; the environment must also
  // provide QUENLAR_BIN_DIR, where SetUp finds the template database.
  TScopedEnv env_{"QUENLAR_MACHINE_ROOT", root_.Path().string()};
  std::string binDir_ = std::getenv("QUENLAR_BIN_DIR");

  void SetUp() override {
    // Points the program's data directory at data_ and its template at Quenlar.mdb in the binary
    // directory, then writes a minimal settings file.
    SetMachineValue("DataDir", data_.Path().string());
    SetMachineValue("JetDB", binDir_ + "/Quenlar.mdb");
    std::ofstream out(data_.Path() / "qsr.ini", std::ios::binary);
    out << "[SectMain]\r\nVerbose=1\r\n";
  }

  void SetMachineValue(const std::string& name, const std::string& value) {
    TRegistry registry(TRootKey::LocalMachine);
    // A failed ASSERT here returns from this helper only; the test goes on without the value
    // written.
    ASSERT_TRUE(registry.OpenKey(kQuenlarServerKey, true));
    registry.WriteString(name, value);
  }

  std::string JetPath() const { return (data_.Path() / "qsr.mdb").string(); }
  // The same file as JetPath, but joined with a plain slash, the form the program's creation
  // message uses.
  std::string JetSystemPath() const { return data_.Path().string() + "/qsr.mdb"; }

  // The event log grows across the runs of one test unless the test removes it, so a later Run
  // also returns the earlier runs' lines.
  TzsEventArray Run() {
    RunProgram("skarvo", {"/NoDiscover"}, {});
    TzsEventArray events;
    ReadEventLog(100000, events, (data_.Path() / "Skarvo.evt").string());
    return events;
  }

  // The rows of the database's version table, one per upgrade script run.
  std::int64_t VersionRows() const {
    TJetConnection connection;
    connection.Open(JetPath());
    TJetQuery query(connection);
    query.SetSQL("SELECT COUNT(*) AS RowCount FROM DBVersions;");
    query.Open();
    return query.AsInteger("RowCount");
  }

  // The first event whose message starts with prefix, or null when none does.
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
  // A new copy reports version -1, then scripts 0 to 10 run, which is why VersionRows gives 11.
  EXPECT_EQ(version->Message, "Database Version (Jet) : -1");
  for (int v = 0; v <= 10; ++v) {
    EXPECT_NE(Find(events, "Database upgrade SUCCESS to version : " + std::to_string(v)), nullptr);
  }
  const auto* compacted = Find(events, "Database Compacted : ");
  ASSERT_NE(compacted, nullptr);
  EXPECT_EQ(compacted->Level, 6);
  EXPECT_NE(Find(events, "DataBase open : Duration : "), nullptr);
  // The compaction copy, the database path with x appended, must be gone afterwards.
  EXPECT_FALSE(std::filesystem::exists(JetPath() + "x"));

  EXPECT_EQ(VersionRows(), 11);

  auto again = Run();
  const TzsEventRecord* second = nullptr;
  // Both runs' lines are in the log, so the loop keeps the last match, which belongs to the second
  // run.
  for (const auto& e : again) {
    if (e.Message.rfind("Database Version (Jet) : ", 0) == 0) second = &e;
  }
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->Message, "Database Version (Jet) : 10");
}

// A run that died while it built a new database left its unfinished copy and a journal beside
// it; the next run builds the database afresh and leaves nothing of either.
TEST_F(ProbeJetRunTest, AnUnfinishedNewDatabaseIsBuiltAgain) {
  // Leftover .new and .new-journal files with unrelated contents must be discarded, not reused.
  test::WriteBytes(JetPath() + ".new", "half a database");
  test::WriteBytes(JetPath() + ".new-journal", "a journal of another database");
  auto events = Run();
  EXPECT_NE(Find(events, "Database upgrade SUCCESS to version : 10"), nullptr);
  EXPECT_NE(Find(events, "Database Compacted : "), nullptr);
  EXPECT_FALSE(std::filesystem::exists(JetPath() + ".new"));
  EXPECT_FALSE(std::filesystem::exists(JetPath() + ".new-journal"));
  EXPECT_EQ(VersionRows(), 11);
}

TEST_F(ProbeJetRunTest, AMissingTemplateLeavesTheNativeStoreAlone) {
  // A template path that does not exist.
  SetMachineValue("JetDB", (data_.Path() / "no-template.mdb").string());
  auto events = Run();
  const auto* missing = Find(events, "Cannot locate JetDB file, using native database only : ");
  ASSERT_NE(missing, nullptr);
  EXPECT_EQ(missing->Level, 3);
  EXPECT_NE(missing->Message.find("no-template.mdb"), std::string::npos);
  // The run is not terminated: its last event is the Destroy line and no qsr.mdb is created.
  EXPECT_EQ(Find(events, "Update Terminated"), nullptr);
  EXPECT_EQ(events.back().Message.rfind("Destroy : ", 0), 0u);
  EXPECT_FALSE(std::filesystem::exists(JetPath()));
}

TEST_F(ProbeJetRunTest, AFileThatIsNoDatabaseEndsTheRunAndIsKept) {
  {
    std::ofstream out(JetPath(), std::ios::binary);
    // 2048 bytes with no database header; the run must leave them byte for byte.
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
  // BEGIN EXCLUSIVE holds SQLite's exclusive lock on this connection while the program runs; the
  // rollback afterwards releases it.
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

namespace quenlar {
namespace {

TEST_F(ProbeJetRunTest, AnEmptyDatabaseFileIsCreatedAgainFromTheTemplate) {
  { std::ofstream out(JetPath(), std::ios::binary); }
  auto events = Run();
  const auto* empty = Find(events, "The Jet database file is empty and is created again : ");
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(empty->Level, 4);
  EXPECT_EQ(Find(events, "Update Terminated"), nullptr);
  EXPECT_NE(Find(events, "Database upgrade SUCCESS to version : 10"), nullptr);
  EXPECT_NE(Find(events, "Database Compacted : "), nullptr);
  EXPECT_GT(std::filesystem::file_size(JetPath()), 0u);
}

TEST_F(ProbeJetRunTest, AForeignOneByteFileIsLeftExactlyAsItWas) {
  {
    std::ofstream out(JetPath(), std::ios::binary);
    // Unlike the empty file, a single byte is not replaced: the run ends and the file stays
    // unchanged.
    out << 'Z';
  }
  auto events = Run();
  EXPECT_NE(Find(events, "Update Terminated : The database could not be opened cannot continue : "),
            nullptr);
  EXPECT_EQ(test::FileBytes(JetPath()), "Z");
}

TEST_F(ProbeJetRunTest, ALeftoverCompactionCopyIsRemovedAndTheDatabaseCompacted) {
  Run();  // creates the database
  {
    // A leftover compaction copy from an earlier run, which must not make compaction fail.
    std::ofstream out(JetPath() + "x", std::ios::binary);
    out << "half a copy";
  }
  std::filesystem::remove(data_.Path() / "Skarvo.evt");  // only the second run's lines
  auto events = Run();
  EXPECT_NE(Find(events, "Database Compacted : "), nullptr);
  EXPECT_EQ(Find(events, "Compact failed : "), nullptr);
  EXPECT_FALSE(std::filesystem::exists(JetPath() + "x"));
}

TEST_F(ProbeJetRunTest, ADamagedDatabaseIsNotCompactedAndReportedAsAnError) {
  Run();  // creates the database
  // An index that no step of the run reads, so only the integrity check meets the damage.
  std::int64_t rootPage = 0;
  std::int64_t pageSize = 0;
  {
    TJetConnection connection;
    connection.Open(JetPath());
    // Fifty rows give the index content; its root page and the page size are then read back.
    connection.Execute("CREATE TABLE Unread (Label TEXT);");
    for (int i = 0; i < 50; ++i) {
      connection.Execute("INSERT INTO Unread (Label) VALUES ('label " + std::to_string(i) + "');");
    }
    connection.Execute("CREATE INDEX UnreadLabel ON Unread (Label);");
    TJetQuery query(connection);
    query.SetSQL("SELECT rootpage AS RootPage FROM sqlite_master WHERE name = 'UnreadLabel';");
    query.Open();
    rootPage = query.AsInteger("RootPage");
    TJetQuery size(connection);
    size.SetSQL("PRAGMA page_size;");
    size.Open();
    pageSize = size.AsInteger("page_size");
  }
  // Page 1 holds SQLite's header and schema, so damaging it would stop the database from opening
  // instead of failing only the integrity check.
  ASSERT_GT(rootPage, 1);
  {
    std::fstream file(JetPath(), std::ios::in | std::ios::out | std::ios::binary);
    // SQLite numbers pages from 1, so page N starts at (N - 1) * pageSize; root page 5 with
    // 4096-byte pages starts at 16384.
    file.seekp(static_cast<std::streamoff>((rootPage - 1) * pageSize));
    // The whole page is overwritten with a single fill byte.
    file << std::string(static_cast<std::size_t>(pageSize), '\xA5');
  }
  // Kept to show that the failed compaction leaves the file unchanged.
  const std::string damaged = test::FileBytes(JetPath());
  std::filesystem::remove(data_.Path() / "Skarvo.evt");  // only the second run's lines
  auto events = Run();
  const auto* failed = Find(events, "Compact failed : ");
  ASSERT_NE(failed, nullptr);
  EXPECT_EQ(failed->Level, 3);
  EXPECT_NE(failed->Message.find("integrity check"), std::string::npos) << failed->Message;
  EXPECT_EQ(Find(events, "Database Compacted : "), nullptr);
  EXPECT_EQ(test::FileBytes(JetPath()), damaged);
}

}  // namespace
}  // namespace quenlar

namespace quenlar {
namespace {

TEST_F(ProbeJetRunTest, DamagedNativeRecordsAreReportedWhenTheDatabaseIsInUse) {
  {
    TSoftwareDataBase store;
    std::string error;
    // Builds the native store with two computer records and saves it before the run.
    ASSERT_TRUE(store.Load(data_.Path().string() + "/Probe.cmp", error)) << error;
    for (const char* name : {"FIRST-PC", "SECOND-PC"}) {
      TMachineInfoRec_QS2 record;
      record.ComputerName = name;
      record.PlatformID = 500;
      ASSERT_TRUE(store.ComputerUpdateHWUserInfo(record, true, error)) << error;
    }
    ASSERT_TRUE(store.Save(error)) << error;
  }
  {
    // The second computer record's name length byte claims more than its field holds.
    std::fstream file(data_.Path() / "Probe.cmp", std::ios::in | std::ios::out | std::ios::binary);
    // The report below must name position 765, the middle term of this offset.
    file.seekp(230 + 765 + 88);
    file.put(static_cast<char>(200));
  }
  auto events = Run();
  EXPECT_NE(Find(events, "Database Version (Jet) : "), nullptr);  // the database is in use
  const auto* damaged = Find(events, "Damaged computer record at position 765");
  ASSERT_NE(damaged, nullptr);
  EXPECT_EQ(damaged->Level, 4);
  // Exactly one report: the first record passes and the damaged one is reported once.
  std::size_t reports = 0;
  for (const auto& e : events) {
    if (e.Message.rfind("Damaged computer record", 0) == 0) ++reports;
  }
  EXPECT_EQ(reports, 1u);
}

}  // namespace
}  // namespace quenlar
