// Every Boolean the data module stores is Jet's true (-1) or false (0), as every Boolean of a
// database written by the Windows product is, whatever statement stored it.
#include <algorithm>

#include "jet_db_fixture.h"

namespace quenlar {
namespace {

class BooleansTest : public JetDbTest {
 protected:
  static TMachineInfoRec_QS2 Flagged(const std::string& name, bool flag, bool alerts);
};

// A computer whose flags are all `flag`, with a drive under 10 % and one under 20 % free when
// `alerts` is set.
TMachineInfoRec_QS2 BooleansTest::Flagged(const std::string& name, bool flag, bool alerts) {
  TMachineInfoRec_QS2 record = Computer(name);
  record.IsOnline = flag;
  record.IsLoggedOn = flag;
  record.UserName = flag ? "alice" : "";
  record.LogonDomain = "CORP";
  record.IsDNSServer = record.IsDHCPServer = record.IsWinsServer = flag;
  record.CluIsCluster = record.CluIsVirtual = flag;
  record.sv101Type = flag ? 0xFFFFFFFFu : 0u;
  record.AddedDate = 40000;
  record.DeletedDate = flag ? 40100 : 0;
  for (std::int64_t freeMB : {alerts ? 5 : 50, alerts ? 15 : 60}) {
    TDriveInfoRec_QS2 drive;
    drive.DriveLetter = "C:";
    drive.SizeMB = 100;
    drive.FreeMB = freeMB;
    drive.IsRemovable = flag;
    record.Drives.push_back(drive);
  }
  return record;
}

TEST_F(BooleansTest, EveryBooleanTheOperationsStoreIsMinusOneOrZero) {
  // Every statement that stores a computer: new and known, scan and import, with and without
  // a user, every flag set and every flag clear.
  for (bool flag : {true, false}) {
    for (bool import : {false, true}) {
      const std::string name = std::string(flag ? "SET" : "CLEAR") + (import ? "-IMPORT" : "");
      db_.UpdateComputerHWUserInfo(Flagged(name, flag, flag), import);
      db_.UpdateComputerHWUserInfo(Flagged(name, flag, !flag), import);
      db_.UpdateComputerHWUserInfo(Flagged(name, !flag, flag), import);
    }
  }
  TStringList titles;
  titles.Add("Editor 1.0");
  titles.Add("Browser 2.0");
  db_.UpdateSoftwareInstalls("SET", titles, false);
  db_.UpdateSoftwareInstalls("CLEAR", titles, true);
  db_.UpdateComputerUserInfo("SET", Flagged("SET", true, true));
  db_.UpdateComputerUserInfo("CLEAR", Flagged("CLEAR", false, false));
  db_.UpdateComputerOnlineStatus("SET", true);
  db_.UpdateComputerOnlineStatus("CLEAR", false);
  db_.MarkInactiveIfNoUpdateSince(Now() + 1);
  db_.SetDatabaseVersion(11, "Booleans");

  auto connection = Inspect();
  // The checks below are only as good as the columns they see.
  const auto columns = BooleanColumns(*connection);
  EXPECT_EQ(columns.size(), 28u);
  EXPECT_NE(std::find(columns.begin(), columns.end(), "Computers.AlertsPresent"), columns.end());
  EXPECT_EQ(NonJetBooleans(*connection), std::vector<std::string>{});
  // And both values were stored where the statements can set them.
  TJetQuery query(*connection);
  query.SetSQL(
      "SELECT MIN(AlertsPresent) AS Low, MAX(AlertsPresent) AS High, MIN(IsOnline) AS "
      "OnlineLow, MAX(IsOnline) AS OnlineHigh FROM Computers;");
  query.Open();
  EXPECT_EQ(query.AsInteger("Low"), -1);
  EXPECT_EQ(query.AsInteger("High"), 0);
  EXPECT_EQ(query.AsInteger("OnlineLow"), -1);
  EXPECT_EQ(query.AsInteger("OnlineHigh"), 0);
}

}  // namespace
}  // namespace quenlar
