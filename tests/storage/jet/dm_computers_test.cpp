/*
 * Tests how the data module stores computers: inserting or updating the row found by name
 * regardless of case, the columns it derives from a scan, aging out and reviving, the disk alerts,
 * and the lists of computers due for a scan. Each test writes through db_ and reads the result
 * back over the separate connection that Inspect opens. Row reads one Computers row into a
 * TStoredRow, so a test compares plain fields instead of running its own query.
 */
#include "jet_db_fixture.h"

namespace quenlar {
namespace {

using ComputersTest = JetDbTest;

// One stored Computers row as the tests check it; id stays -1 when no row matched, so a test can
// tell a missing computer from a stored one.
struct TStoredRow {
  std::int64_t id = -1;
  std::string userName;
  bool userNull = false;
  bool deletedNull = false;
  bool isLoggedOn = false;
  bool isServerOS = false;
  bool isDC = false;
  bool isMSCS = false;
  std::string ipText, macText, networkText;
  bool alert20 = false, alert10 = false, alertsPresent = false;
  double lastSWUpdate = -1;
  bool lastSWNull = false;
};

class ComputersTestBase : public ComputersTest {
 protected:
  // Matches the name with UCASE on both sides, so "office-pc" finds a row stored as "OFFICE-PC";
  // returns the defaults when nothing matches.
  TStoredRow Row(const std::string& name) {
    auto connection = Inspect();
    TJetQuery query(*connection);
    query.SetSQL("SELECT * FROM Computers WHERE UCASE(ComputerName) = UCASE(:ComputerName);");
    query.SetString("ComputerName", name);
    query.Open();
    TStoredRow row;
    if (query.Eof()) return row;
    row.id = query.AsInteger("Id");
    row.userName = query.AsString("UserName");
    row.userNull = query.IsNull("UserName");
    row.deletedNull = query.IsNull("DeletedDate");
    row.isLoggedOn = query.AsBool("IsLoggedOn");
    row.isServerOS = query.AsBool("IsServerOS");
    row.isDC = query.AsBool("IsDC");
    row.isMSCS = query.AsBool("IsMSCSSevrer");
    row.ipText = query.AsString("IPAddressStr");
    row.macText = query.AsString("MACAddressStr");
    row.networkText = query.AsString("IPNetworkStr");
    row.alert20 = query.AsBool("AlertDiskUnder20Perc");
    row.alert10 = query.AsBool("AlertDiskUnder10Perc");
    row.alertsPresent = query.AsBool("AlertsPresent");
    row.lastSWNull = query.IsNull("LastSWUpdate");
    row.lastSWUpdate = query.AsFloat("LastSWUpdate");
    return row;
  }
};

TEST_F(ComputersTestBase, ANewComputerIsInsertedWithItsDerivedColumns) {
  auto record = Computer("PC01");
  record.NetworkInfoIP = 0x0A01A8C0;  // 192.168.1.10
  record.NetworkSubnetMask = 0x00FFFFFF;
  record.NetworkInfoMAC = 0x001A2B3C4D5E;
  record.sv101Type = 0x01008018;
  std::int64_t id = db_.UpdateComputerHWUserInfo(record, false);
  EXPECT_GT(id, 0);
  // The lookup ignores case and gives -1 for a name that is not stored.
  EXPECT_EQ(db_.GetComputerID("pc01"), id);
  auto row = Row("PC01");
  EXPECT_EQ(row.id, id);
  EXPECT_EQ(row.ipText, "192.168.1.10");
  EXPECT_EQ(row.networkText, "192.168.1.0/24");
  EXPECT_EQ(row.macText, "00:1A:2B:3C:4D:5E");
  EXPECT_TRUE(row.isServerOS);
  EXPECT_TRUE(row.isDC);
  EXPECT_TRUE(row.isMSCS);
  EXPECT_TRUE(row.userNull);    // nobody logged on: the insert leaves the user NULL
  EXPECT_TRUE(row.lastSWNull);  // due for a software scan at once
  EXPECT_EQ(db_.GetComputerID("NOSUCH"), -1);
}

TEST_F(ComputersTestBase, ANameDifferingInCaseUpdatesTheStoredRow) {
  auto first = Computer("Office-PC");
  first.IsLoggedOn = true;
  first.UserName = "alice";
  std::int64_t id = db_.UpdateComputerHWUserInfo(first, false);
  auto again = Computer("OFFICE-PC");
  // A second store under a differently cased name must return the same id instead of inserting a
  // second row.
  EXPECT_EQ(db_.UpdateComputerHWUserInfo(again, false), id);
  auto row = Row("office-pc");
  EXPECT_FALSE(row.isLoggedOn);
  EXPECT_EQ(row.userName, "alice");  // the scan without a user keeps the stored one
  TStringList active;
  db_.GetActiveComputers(active);
  ASSERT_EQ(active.Count(), 1u);
  // The active list shows the spelling of the latest store, with the id as the entry's object.
  EXPECT_EQ(active[0], "OFFICE-PC");
  EXPECT_EQ(active.Objects(0), id);
}

TEST_F(ComputersTestBase, AnAgedOutComputerBecomesActiveOnItsNextStore) {
  db_.UpdateComputerHWUserInfo(Computer("OLD"), false);
  // A threshold after the last store ages out the one computer, and the call returns how many it
  // marked.
  EXPECT_EQ(db_.MarkInactiveIfNoUpdateSince(Now() + 1), 1);
  EXPECT_FALSE(Row("OLD").deletedNull);
  TStringList active;
  db_.GetActiveComputers(active);
  EXPECT_TRUE(active.Empty());
  // Any store of the computer, here in lower case, clears DeletedDate again.
  db_.UpdateComputerHWUserInfo(Computer("old"), false);
  EXPECT_TRUE(Row("OLD").deletedNull);
  // The revived computer was stored after this threshold, so nothing is marked.
  EXPECT_EQ(db_.MarkInactiveIfNoUpdateSince(Now() - 1), 0);
}

// An import keeps the dates it is given, except that a deleted date as old as 1990-01-01 is
// dropped while 1990-01-02 is kept, so the cut-off lies between those two days.
TEST_F(ComputersTestBase, ImportKeepsDatesAndDropsAncientDeletedDates) {
  auto ancient = Computer("IMPORTED1");
  ancient.DeletedDate = EncodeDate(1990, 1, 1);
  ancient.LastSWUpdate = EncodeDate(2020, 5, 1);
  db_.UpdateComputerHWUserInfo(ancient, true);
  auto row = Row("IMPORTED1");
  EXPECT_TRUE(row.deletedNull);
  EXPECT_DOUBLE_EQ(row.lastSWUpdate, EncodeDate(2020, 5, 1));

  auto gone = Computer("IMPORTED2");
  gone.DeletedDate = EncodeDate(1990, 1, 2);
  db_.UpdateComputerHWUserInfo(gone, true);
  EXPECT_FALSE(Row("IMPORTED2").deletedNull);
}

// Free space is measured against each drive's size: 15 of 100 raises only the 20 % alert, 5 of 100
// only the 10 % alert, and one drive of each raises both; a drive of size 0 raises none.
TEST_F(ComputersTestBase, DiskAlertsFollowTheFreestAndFullestDrives) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::int64_t, std::int64_t>> drives;  // size, free
    bool alert20, alert10;
  };
  const Case cases[] = {
      {"D15", {{100, 15}}, true, false},
      {"D5", {{100, 5}}, false, true},
      {"D5AND15", {{100, 5}, {100, 15}}, true, true},
      {"D25", {{100, 25}}, false, false},
      {"DZERO", {{0, 0}}, false, false},
  };
  // Each case is stored as its own computer, so no case sees another case's drives.
  for (const auto& c : cases) {
    auto record = Computer(c.name);
    for (auto [size, free] : c.drives) {
      TDriveInfoRec_QS2 drive;
      drive.DriveLetter = "C:";
      drive.SizeMB = size;
      drive.FreeMB = free;
      record.Drives.push_back(drive);
    }
    db_.UpdateComputerHWUserInfo(record, false);
    auto row = Row(c.name);
    EXPECT_EQ(row.alert20, c.alert20) << c.name;
    EXPECT_EQ(row.alert10, c.alert10) << c.name;
    EXPECT_EQ(row.alertsPresent, c.alert20 || c.alert10) << c.name;
  }
  auto connection = Inspect();
  TJetQuery disks(*connection);
  disks.SetSQL("SELECT FreePerc, Type FROM Disks WHERE ComputerId = :Id ORDER BY DiskNumber;");
  // The disks come back in DiskNumber order, that is, in the order the record lists them.
  disks.SetInteger("Id", db_.GetComputerID("D5AND15"));
  disks.Open();
  ASSERT_FALSE(disks.Eof());
  EXPECT_DOUBLE_EQ(disks.AsFloat("FreePerc"), 5.0);
  EXPECT_EQ(disks.AsInteger("Type"), -1);
  disks.Next();
  EXPECT_DOUBLE_EQ(disks.AsFloat("FreePerc"), 15.0);
}

TEST_F(ComputersTestBase, ProcessorsAndDisksAreReplacedWhole) {
  auto record = Computer("CPUS");
  record.CPUs.resize(4);
  for (auto& cpu : record.CPUs) cpu.ProcessorNameString = "  Intel(R) Xeon(R)  ";
  // The second store with two processors must leave two rows, not four, and the name is trimmed of
  // the spaces around it.
  db_.UpdateComputerHWUserInfo(record, false);
  record.CPUs.resize(2);
  db_.UpdateComputerHWUserInfo(record, false);
  auto connection = Inspect();
  TJetQuery cpus(*connection);
  cpus.SetSQL("SELECT CPUNumber, ProcessorNameString FROM CPUs WHERE ComputerId = :Id;");
  cpus.SetInteger("Id", db_.GetComputerID("CPUS"));
  int count = 0;
  for (cpus.Open(); !cpus.Eof(); cpus.Next()) {
    EXPECT_EQ(cpus.AsString("ProcessorNameString"), "Intel(R) Xeon(R)");
    ++count;
  }
  EXPECT_EQ(count, 2);
}

TEST_F(ComputersTestBase, UserAndOnlineStatementsChangeOnlyTheirColumns) {
  db_.UpdateComputerHWUserInfo(Computer("PC"), false);
  auto user = Computer("PC");
  user.UserName = "bob";
  user.LogonDomain = "CORP";
  // The user statement finds the computer by name ignoring case and sets both the user and the
  // logged-on flag.
  db_.UpdateComputerUserInfo("pc", user);
  EXPECT_TRUE(Row("PC").isLoggedOn);
  EXPECT_EQ(Row("PC").userName, "bob");
  db_.UpdateComputerOnlineStatus("PC", false);
  EXPECT_FALSE(Row("PC").isLoggedOn);  // going offline clears the logged-on flag
  // A user name of nothing but spaces counts as no user and leaves "bob" stored.
  user.UserName = "   ";
  db_.UpdateComputerUserInfo("PC", user);
  EXPECT_EQ(Row("PC").userName, "bob");
  db_.UpdateComputerOnlineStatus("NOSUCH", true);  // no row, no error
}

// A computer never scanned for software is due at once; the entry's object is the stored major
// version, 6 here.
TEST_F(ComputersTestBase, DueListsHoldComputersOlderThanTheInterval) {
  auto record = Computer("DUE");
  record.VersionMajor = 6;
  db_.UpdateComputerHWUserInfo(record, false);
  TStringList due;
  db_.GetDueSWUpdate(due, 7);  // never scanned for software
  ASSERT_EQ(due.Count(), 1u);
  EXPECT_EQ(due.Objects(0), 6);
  // Just stored, so a one-day interval finds nothing; an interval of -1 puts the threshold in the
  // future.
  db_.GetDueHardwareUpdate(due, 1);
  EXPECT_TRUE(due.Empty());
  db_.GetDueHardwareUpdate(due, -1);  // a threshold in the future takes everything
  EXPECT_EQ(due.Count(), 1u);
  db_.GetDueUserUpdate(due, 1);
  EXPECT_TRUE(due.Empty());
  db_.GetDueOnlineUpdate(due, 1);
  EXPECT_TRUE(due.Empty());
  // Once aged out, the computer drops out of every due list even with that future threshold.
  db_.MarkInactiveIfNoUpdateSince(Now() + 1);
  db_.GetDueHardwareUpdate(due, -1);
  EXPECT_TRUE(due.Empty());  // aged-out computers are never due
}

}  // namespace
}  // namespace quenlar
