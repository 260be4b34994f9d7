/*
 * Checks GetDatabaseStats against inventories whose figures are worked out by hand: counts of
 * active computers, online and logged on, shares of operating systems and processors in whole
 * percent, and storage over fixed disks only. Node builds a computer record with PlatformID 500,
 * and AddDisk adds one drive to it.
 */
#include "jet_db_fixture.h"

namespace quenlar {
namespace {

using DatabaseStatsTest = JetDbTest;

TMachineInfoRec_QS2 Node(const std::string& name, int major, int minor, std::uint32_t bits,
                         bool online, bool loggedOn, std::uint8_t arch) {
  TMachineInfoRec_QS2 record;
  record.ComputerName = name;
  record.PlatformID = 500;
  record.VersionMajor = major;
  record.VersionMinor = minor;
  record.sv101Type = bits;
  record.IsOnline = online;
  record.IsLoggedOn = loggedOn;
  record.UserName = loggedOn ? "user" : "";
  // Each test's expected processor shares count how many active computers have each architecture
  // value.
  record.CPUAchitecture = arch;
  return record;
}

void AddDisk(TMachineInfoRec_QS2& record, std::int64_t size, std::int64_t free,
             bool removable = false) {
  TDriveInfoRec_QS2 drive;
  drive.DriveLetter = "C:";
  drive.SizeMB = size;
  drive.FreeMB = free;
  drive.IsRemovable = removable;
  record.Drives.push_back(drive);
}

TEST_F(DatabaseStatsTest, AKnownInventoryGivesHandComputedFigures) {
  auto xp = Node("WKS-XP", 5, 1, 0, true, true, 1);
  AddDisk(xp, 100000, 25000);
  auto seven = Node("WKS-7", 6, 1, 0, true, false, 2);
  seven.CluIsVirtual = true;
  AddDisk(seven, 50000, 5000);
  auto srv2003 = Node("SRV-2003", 5, 2, 0x8000, true, true, 1);
  AddDisk(srv2003, 200000, 100000);
  // A removable drive counts toward no storage figure.
  AddDisk(srv2003, 1000, 0, true);  // removable: not storage
  auto srv2008 = Node("SRV-2008", 6, 0, 0x8018, false, false, 2);
  AddDisk(srv2008, 100000, 20000);
  auto nt4 = Node("SRV-NT4", 4, 0, 0x8, true, false, 3);
  auto vista = Node("WKS-VISTA", 6, 0, 0, false, false, 1);
  auto w2000 = Node("WKS-2000", 5, 0, 0, true, false, 2);
  auto win95 = Node("WKS-95", 4, 0, 0, false, false, 0);
  // With PlatformID 400, WKS-95 counts toward no operating-system share, so the seven shares of 12
  // add up to seven of eight computers.
  win95.PlatformID = 400;
  auto old = Node("WKS-OLD", 5, 1, 0, true, true, 1);
  // This drive would distort every storage figure, but the computer is aged out below.
  AddDisk(old, 999999, 0);
  for (const auto* record : {&xp, &seven, &srv2003, &srv2008, &nt4, &vista, &w2000, &win95, &old}) {
    db_.UpdateComputerHWUserInfo(*record, false);
  }
  TStringList software;
  software.Add("Alpha");
  software.Add("Beta");
  db_.UpdateSoftwareInstalls("WKS-XP", software, false);
  software.Clear();
  software.Add("Beta");
  software.Add("Gamma");
  db_.UpdateSoftwareInstalls("WKS-7", software, false);
  {
    auto inspect = Inspect();
    TJetQuery age(*inspect);
    // A DeletedDate of 1 ages WKS-OLD out directly, so it drops out of every figure.
    age.SetSQL("UPDATE Computers SET DeletedDate=1 WHERE ComputerName=:Name;");
    age.SetString("Name", "WKS-OLD");
    ASSERT_EQ(age.ExecSQL(), 1);
  }

  TzsDatabaseStats stats;
  db_.GetDatabaseStats(stats);
  // 8 active computers; 1 of 8 is 12.5 % and 3 of 8 is 37.5 %, both rounded half to even.
  EXPECT_EQ(stats.ComputerCount, 8);
  EXPECT_EQ(stats.ComputersOnline, 5);
  EXPECT_EQ(stats.ComputersLoggedOn, 2);
  EXPECT_EQ(stats.ServerCount, 3);
  EXPECT_EQ(stats.ServersOnline, 2);
  EXPECT_EQ(stats.ServersLoggedOn, 1);
  EXPECT_EQ(stats.VirtualCount, 1);
  // Three of eight computers have architecture 1 and three have 2, giving 37.5, rounded to 38; one
  // has 3, giving 12.5, rounded to 12.
  EXPECT_EQ(stats.CPUx86Perc, 38);
  EXPECT_EQ(stats.CPUx64Perc, 38);
  EXPECT_EQ(stats.CPUIA64Perc, 12);
  EXPECT_EQ(stats.WksXPPerc, 12);
  EXPECT_EQ(stats.Wks7Perc, 12);
  EXPECT_EQ(stats.WksVistaPerc, 12);
  EXPECT_EQ(stats.Wks2000Perc, 12);
  EXPECT_EQ(stats.WksNT4Perc, 0);
  EXPECT_EQ(stats.Srv2003Perc, 12);
  EXPECT_EQ(stats.Srv2008Perc, 12);
  EXPECT_EQ(stats.SrvNT4Perc, 12);
  EXPECT_EQ(stats.Srv2000Perc, 0);
  // Fixed disks of active computers: 450000 MB with 150000 free; servers 300000 with 120000.
  EXPECT_EQ(stats.StorageUtilisationPerc, 67);
  EXPECT_EQ(stats.ServerStorageUtilisationPerc, 60);
  EXPECT_FLOAT_EQ(stats.TotalStorageGB, 450000.0f / 1024);
  EXPECT_FLOAT_EQ(stats.ServerStorageGB, 300000.0f / 1024);
  // Alpha, Beta and Gamma are three titles; the two lists hold four installs.
  EXPECT_FLOAT_EQ(stats.TitleCount, 3);
  EXPECT_FLOAT_EQ(stats.InstallCount, 4);
}

TEST_F(DatabaseStatsTest, Windows2000ServersAndNT4WorkstationsHaveTheirShares) {
  auto srv2000 = Node("SRV-2000", 5, 0, 0x8000, true, true, 2);
  auto nt4a = Node("WKS-NT4A", 4, 0, 0, true, false, 1);
  auto nt4b = Node("WKS-NT4B", 4, 0, 0, false, false, 1);
  auto other = Node("WKS-95", 4, 0, 0, false, false, 1);
  other.PlatformID = 400;
  for (const auto* record : {&srv2000, &nt4a, &nt4b, &other}) {
    db_.UpdateComputerHWUserInfo(*record, false);
  }
  TzsDatabaseStats stats;
  db_.GetDatabaseStats(stats);
  // The one 5.0 server is 1 of 4 computers; the two NT4 workstations are 2 of 4, with WKS-95
  // counted in neither share.
  EXPECT_EQ(stats.Srv2000Perc, 25);
  EXPECT_EQ(stats.WksNT4Perc, 50);
  EXPECT_EQ(stats.Wks2000Perc, 0);
  EXPECT_EQ(stats.CPUx86Perc, 75);
  EXPECT_EQ(stats.CPUx64Perc, 25);
  EXPECT_EQ(stats.ServersLoggedOn, 1);
  EXPECT_EQ(stats.ComputersOnline, 2);
}

// With no computers the share fields keep whatever the caller held, while counts and storage are
// set to 0, so a caller that needs zero shares must clear them first.
TEST_F(DatabaseStatsTest, AnEmptyInventoryKeepsTheSharesAndCountsZero) {
  TzsDatabaseStats stats;
  stats.WksXPPerc = 77;
  stats.CPUx64Perc = 5;
  stats.ComputerCount = 9;
  stats.TotalStorageGB = 3;
  db_.GetDatabaseStats(stats);
  EXPECT_EQ(stats.WksXPPerc, 77);
  EXPECT_EQ(stats.CPUx64Perc, 5);
  EXPECT_EQ(stats.ComputerCount, 0);
  EXPECT_EQ(stats.ComputersOnline, 0);
  EXPECT_FLOAT_EQ(stats.TotalStorageGB, 0);
  EXPECT_EQ(stats.StorageUtilisationPerc, 0);
  EXPECT_FLOAT_EQ(stats.TitleCount, 0);
}

}  // namespace
}  // namespace quenlar
