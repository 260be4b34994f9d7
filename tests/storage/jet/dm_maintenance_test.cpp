/*
 * Checks how the data module fails: an error inside an operation is logged at level 3 under
 * "TdmQuenlar_DB." plus the operation's name and then raised, and opening a file that is no
 * database raises with a reason and leaves the file untouched.
 */
#include <fstream>

#include "file_bytes.h"
#include "jet_db_fixture.h"

namespace quenlar {
namespace {

using MaintenanceTest = JetDbTest;

using test::FileBytes;

TEST_F(MaintenanceTest, FailuresAreReportedUnderTheOperationAndRaised) {
  {
    auto connection = Inspect();
    // Dropping a table over the inspection connection makes the module's next statement on it
    // fail.
    connection->Execute("DROP TABLE CPUs;");
  }
  auto record = Computer("PC");
  record.CPUs.resize(1);
  EXPECT_THROW(db_.UpdateComputerHWUserInfo(record, false), Exception);
  ASSERT_FALSE(log_.empty());
  EXPECT_EQ(log_.back().procName, "TdmQuenlar_DB.UpdateCPUs");
  EXPECT_EQ(log_.back().level, 3);
  EXPECT_NE(log_.back().msg.find("no such table"), std::string::npos) << log_.back().msg;

  {
    auto connection = Inspect();
    connection->Execute("DROP TABLE Disks;");
  }
  // Cleared so that back() is the disks report and not one left by the first failure.
  log_.clear();
  EXPECT_THROW(db_.UpdateDisks(1, record), Exception);
  ASSERT_FALSE(log_.empty());
  EXPECT_EQ(log_.back().procName, "TdmQuenlar_DB.UpdateDisks");
  // The disks report ends with the statement in use.
  EXPECT_NE(log_.back().msg.find(" \"DELETE FROM Disks WHERE ComputerID = :ComputerID;\""),
            std::string::npos)
      << log_.back().msg;
}

TEST(OpenDatabaseTest, FilesThatAreNoDatabaseFailWithAReason) {
  TTempDir dir;
  TdmQuenlar_DB db;
  std::vector<std::string> logged;
  db.OnLog = [&](const std::string& msg, int, const std::string&, const std::string&) {
    logged.push_back(msg);
  };
  auto garbage = dir.Path() / "qsr.mdb";
  {
    std::ofstream out(garbage, std::ios::binary);
    out << std::string(4096, '\x5A');
  }
  try {
    db.OpenDatabase(garbage.string());
    FAIL() << "no error";
  } catch (const Exception& error) {
    EXPECT_NE(error.Message().find("not a database"), std::string::npos) << error.Message();
  }
  EXPECT_EQ(FileBytes(garbage), std::string(4096, '\x5A'));
  EXPECT_FALSE(db.IsDBConnected());
  // A failed open must not create the missing file either.
  EXPECT_THROW(db.OpenDatabase((dir.Path() / "missing.mdb").string()), Exception);
  EXPECT_FALSE(std::filesystem::exists(dir.Path() / "missing.mdb"));
}

}  // namespace
}  // namespace quenlar
