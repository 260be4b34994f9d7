/*
 * Checks GetAllDatabaseStats, which reads a TSoftwareDataBase store and fills a TzsDatabaseStats
 * with counts and percentages, reporting unreadable records through the TLogEvent callback. The
 * fixture builds a small store in a temporary Probe.cmp through ComputerUpdateHWUserInfo,
 * ComputerUpdateInstalls and ComputerMarkInactive, then saves it. Each test reloads the store from
 * disk before computing, so the figures come from the saved file.
 */
#include "probe/native_stats.h"

#include <gtest/gtest.h>

#include <fstream>

#include "inventory/machine_info.h"
#include "storage/native/software_database.h"
#include "temp_dir.h"

namespace quenlar {
namespace {

// Every record built here starts online; an empty cpuId leaves it with no CPU entry at all.
TMachineInfoRec_QS2 Node(const std::string& name, int platform, int major, int minor,
                         std::uint32_t bits, const std::string& cpuId) {
  TMachineInfoRec_QS2 record;
  record.ComputerName = name;
  record.PlatformID = platform;
  record.VersionMajor = major;
  record.VersionMinor = minor;
  record.sv101Type = bits;
  record.IsOnline = true;
  if (!cpuId.empty()) {
    TCPUInfoRec_QS2 cpu;
    cpu.IDString = cpuId;
    cpu.MHz = 2000;
    record.CPUs.push_back(cpu);
  }
  return record;
}

void AddDrive(TMachineInfoRec_QS2& record, std::int64_t sizeMB, std::int64_t freeMB) {
  TDriveInfoRec_QS2 drive;
  drive.DriveLetter = "C:";
  drive.SizeMB = sizeMB;
  drive.FreeMB = freeMB;
  record.Drives.push_back(drive);
}

class NativeStatsTest : public ::testing::Test {
 protected:
  TTempDir dir_;
  std::string path_ = dir_.Path().string() + "/Probe.cmp";
  std::vector<std::pair<std::string, std::string>> warnings_;  // message, computer

  // Besides collecting warnings, the callback asserts that every report is a level 4 message from
  // TNetProbe.GetAllDatabaseStats.
  TLogEvent Log() {
    return [this](const std::string& msg, int level, const std::string& procName,
                  const std::string& computer) {
      EXPECT_EQ(level, 4);
      EXPECT_EQ(procName, "TNetProbe.GetAllDatabaseStats");
      warnings_.emplace_back(msg, computer);
    };
  }

  // A server with 100 GB of which 25 GB free, a Windows 7 workstation with 1 GB unused, a
  // domain controller on 6.1, a Windows 95 machine and an aged-out computer.
  void BuildFixture() {
    TSoftwareDataBase store;
    std::string error;
    ASSERT_TRUE(store.Load(path_, error)) << error;
    auto server = Node("SRV-A", 500, 5, 2, 0x8000, "x86 Family 6 Model 15");
    server.UserName = "admin";
    server.IsLoggedOn = true;
    AddDrive(server, 102400, 25600);
    auto seven = Node("WKS-B", 500, 6, 1, 0, "EM64T Family 6 Model 23");
    AddDrive(seven, 1024, 1024);
    auto dc = Node("DC-C", 500, 6, 1, 0x8, "IA64 Family 7");
    auto old = Node("OLD-95", 400, 4, 0, 0, "");
    auto gone = Node("GONE", 500, 5, 1, 0, "");
    AddDrive(gone, 500000, 0);
    ASSERT_TRUE(store.ComputerUpdateHWUserInfo(server, true, error)) << error;
    ASSERT_TRUE(store.ComputerUpdateHWUserInfo(seven, true, error)) << error;
    ASSERT_TRUE(store.ComputerUpdateHWUserInfo(dc, false, error)) << error;
    ASSERT_TRUE(store.ComputerUpdateHWUserInfo(old, false, error)) << error;
    ASSERT_TRUE(store.ComputerUpdateHWUserInfo(gone, true, error)) << error;
    TStringList titles;
    titles.Add("X");
    titles.Add("Y");
    ASSERT_TRUE(store.ComputerUpdateInstalls("SRV-A", titles, error)) << error;
    // Delete(0) removes X, so WKS-B gets only Y while SRV-A keeps X and Y.
    titles.Delete(0);
    ASSERT_TRUE(store.ComputerUpdateInstalls("WKS-B", titles, error)) << error;
    titles.Clear();
    titles.Add("Z");
    ASSERT_TRUE(store.ComputerUpdateInstalls("GONE", titles, error)) << error;
    // Marked inactive after its installs are stored, GONE drops out of every figure, including its
    // Z install and 500000 MB drive.
    ASSERT_TRUE(store.ComputerMarkInactive("GONE", error)) << error;
    ASSERT_TRUE(store.Save(error)) << error;
  }
};

TEST_F(NativeStatsTest, AKnownStoreGivesHandComputedFigures) {
  BuildFixture();
  TSoftwareDataBase store;
  std::string error;
  ASSERT_TRUE(store.Load(path_, error)) << error;
  TzsDatabaseStats stats;
  GetAllDatabaseStats(store, stats, Log());
  EXPECT_TRUE(warnings_.empty());
  EXPECT_EQ(stats.ComputerCount, 4);  // the aged-out computer does not count
  // Only SRV-A and WKS-B among the four counted computers were stored with true as the second
  // argument, matching the two online.
  EXPECT_EQ(stats.ComputersOnline, 2);
  EXPECT_EQ(stats.ComputersLoggedOn, 1);
  EXPECT_EQ(stats.ServerCount, 2);  // the domain-controller bit alone makes a server
  EXPECT_EQ(stats.ServersOnline, 1);
  EXPECT_EQ(stats.ServersLoggedOn, 1);
  EXPECT_EQ(stats.Srv2003Perc, 25);
  EXPECT_EQ(stats.Srv2008Perc, 25);  // a server on 6.1
  EXPECT_EQ(stats.Wks7Perc, 25);     // a workstation on 6.1
  EXPECT_EQ(stats.WksXPPerc, 0);     // Windows 95 counts in no class
  EXPECT_EQ(stats.CPUx86Perc, 50);
  EXPECT_EQ(stats.CPUx64Perc, 25);
  EXPECT_EQ(stats.CPUIA64Perc, 25);
  // Storage traced: SRV-A uses 102400 - 25600 = 76800 MB, which is 75 GB of 100, and WKS-B adds
  // 1024 MB that is all free. 75 of 101 GB is 74.26, truncated to 74, while servers alone give 75.
  EXPECT_EQ(stats.ServerStorageUtilisationPerc, 75);
  EXPECT_EQ(stats.StorageUtilisationPerc, 74);  // 75 GB used of 101 GB
  EXPECT_FLOAT_EQ(stats.TotalStorageGB, 101);
  EXPECT_FLOAT_EQ(stats.ServerStorageGB, 100);
  // Two installs for SRV-A plus one for WKS-B; GONE's one is not counted.
  EXPECT_FLOAT_EQ(stats.InstallCount, 3);
}

TEST_F(NativeStatsTest, ADamagedRecordCostsItsContributionAndOneWarning) {
  BuildFixture();
  {
    // The second record's name length byte claims more than its 16-character field.
    std::fstream file(dir_.Path() / "Probe.cmp", std::ios::in | std::ios::out | std::ios::binary);
    file.seekp(230 + 765 + 88);
    // Overwrites one byte in place, so the file keeps its size and still loads.
    file.put(static_cast<char>(200));
  }
  TSoftwareDataBase store;
  std::string error;
  ASSERT_TRUE(store.Load(path_, error)) << error;
  TzsDatabaseStats stats;
  GetAllDatabaseStats(store, stats, Log());
  ASSERT_EQ(warnings_.size(), 1u);
  // The single warning must begin with this exact prefix, which locates the damaged record.
  EXPECT_EQ(warnings_[0].first.rfind("REC Pos[00000000000002FD] ", 0), 0u) << warnings_[0].first;
  // The lost record is WKS-B, the second one written, so the online count falls to the server
  // alone and WKS-B's workstation and 64-bit CPU shares fall to zero; ServerCount stays 2.
  EXPECT_EQ(stats.ComputersOnline, 1);
  EXPECT_EQ(stats.Wks7Perc, 0);
  EXPECT_EQ(stats.CPUx64Perc, 0);
  EXPECT_EQ(stats.StorageUtilisationPerc, 75);  // the workstation's unused disk is gone
  EXPECT_EQ(stats.ServerCount, 2);
}

TEST_F(NativeStatsTest, AnEmptyStoreWritesOnlyTheCounts) {
  // No fixture is built, so Load must succeed on a path where nothing has been written.
  TSoftwareDataBase store;
  std::string error;
  ASSERT_TRUE(store.Load(path_, error)) << error;
  TzsDatabaseStats stats;
  // Preset values show which fields an empty store leaves alone: WksXPPerc and ComputerCount keep
  // 9 and 7, while TitleCount is overwritten with 0.
  stats.WksXPPerc = 9;
  stats.ComputerCount = 7;
  stats.TitleCount = 5;
  GetAllDatabaseStats(store, stats, Log());
  EXPECT_EQ(stats.WksXPPerc, 9);
  EXPECT_EQ(stats.ComputerCount, 7);
  EXPECT_FLOAT_EQ(stats.TitleCount, 0);
}

}  // namespace
}  // namespace quenlar
