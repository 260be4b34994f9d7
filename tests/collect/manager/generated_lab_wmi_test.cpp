// The WMI route of the collection over a generated network: every host the manager can reach
// fills a record that agrees with its facts, whatever Windows version, hardware or role the
// generator gave it, and its software list holds every title of its facts.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "../../lab/scoped_lab.h"
#include "collect/collection_manager.h"
#include "inventory/machine_info_conversions.h"
#include "labgen/lab_generator.h"
#include "platform/network/ipv4_address.h"
#include "temp_dir.h"
#include "util/string_list.h"
#include "util/string_utils.h"

namespace quenlar {
namespace {

void ExpectFacts(const TLabHost& host, const TMachineInfoRec_QS2& rec) {
  EXPECT_TRUE(rec.IsOnline);
  EXPECT_EQ(rec.OSCurrentBuildNumber, host.os.buildNumber);
  EXPECT_EQ(rec.OSServicePackVersion, host.os.servicePack);
  // A cluster's computers are read through its cluster key, which names them the cluster's.
  EXPECT_EQ(rec.Manufacturer, host.cluster.member ? "MSCS" : Trim(host.hardware.manufacturer));
  EXPECT_EQ(rec.Model, host.cluster.member ? "MSCS Virtual" : Trim(host.hardware.model));
  EXPECT_EQ(rec.IPAddressText, FormatIPv4(host.address));
  EXPECT_EQ(rec.NetworkInfoMAC, static_cast<std::int64_t>(host.mac));
  EXPECT_EQ(rec.CPUs.size(), host.processors.size());
  if (!host.processors.empty()) {
    EXPECT_EQ(rec.CPUs[0].MHz, RoundClockSpeed(host.processors[0].mhz));
    EXPECT_EQ(rec.CPUs[0].VendorID, host.processors[0].vendor);
  }
  std::size_t fixed = std::count_if(host.disks.begin(), host.disks.end(), [](const TLabDisk& d) {
    return d.type == TLabDiskType::Fixed;
  });
  ASSERT_EQ(rec.Drives.size(), fixed);
  std::size_t drive = 0;
  for (const TLabDisk& disk : host.disks) {
    if (disk.type != TLabDiskType::Fixed) continue;
    EXPECT_EQ(rec.Drives[drive].DriveLetter, disk.letter);
    // WMI gives bytes, which the record keeps in MB as the conversions round them.
    EXPECT_EQ(rec.Drives[drive].SizeMB, BytesToMB(static_cast<std::int64_t>(disk.sizeMB) << 20));
    EXPECT_EQ(rec.Drives[drive].FreeMB, BytesToMB(static_cast<std::int64_t>(disk.freeMB) << 20));
    ++drive;
  }
  EXPECT_EQ(rec.CluIsVirtual, host.cluster.member || IsVirtualModel(host.hardware.model));
  if (rec.CluIsVirtual) {
    EXPECT_EQ(rec.ChassisType, kChassisVirtualMachine);
  }
  EXPECT_EQ(rec.IsLoggedOn, !host.user.name.empty());
  EXPECT_TRUE(EndsText(host.user.name, rec.UserName)) << rec.UserName;
}

void ExpectSoftware(const TLabHost& host, const TMachineInfoRec_QS2& rec) {
  TStringList titles;
  titles.SetText(rec.SoftwareList);
  for (const TLabSoftware& software : host.software) {
    // A 32-bit Windows has one registry view; garbage titles are left out.
    bool visible = host.hardware.architecture == TLabArchitecture::X64 || software.view == 32;
    if (!visible || software.name.empty() || software.name.front() == '?') continue;
    EXPECT_GE(titles.IndexOf(Trim(software.name)), 0) << software.name;
  }
}

TEST(GeneratedLabWmiTest, EveryReachableHostsRecordAgreesWithItsFacts) {
  TLabGeneratorOptions options;
  options.hosts = 60;
  options.seed = 31;
  options.softwareTitles = 50;
  const TGeneratedLab generated = GenerateLab(options);
  TTempDir dir;
  WriteGeneratedLab(dir.Path(), generated, options);
  TScopedLab lab(dir.Path());

  int collected = 0;
  for (const TLabHost& host : generated.hosts) {
    if (!host.online || host.faults.wmiError != 0 || host.faults.registryDenied ||
        !host.faults.hostile.empty() || host.server.platformId < kPlatformNT) {
      continue;
    }
    SCOPED_TRACE(host.name);
    TCollectionManager manager;
    ASSERT_TRUE(manager.Connect(host.name, true, "", "", ""));
    manager.GetMachineInfo();
    TMachineInfoRec_QS2 rec = manager.MachineInfoRec();
    manager.GetSoftwareInfo(rec.OSProductName, rec.VersionMajor);
    ExpectFacts(host, rec);
    ExpectSoftware(host, manager.MachineInfoRec());
    manager.Disconnect();
    ++collected;
  }
  EXPECT_GT(collected, 40);
}

}  // namespace
}  // namespace quenlar
