// The non-WMI machine step over a generated network: every host's record agrees with its facts,
// whatever Windows version, cluster role, hardware or fault the generator gave it.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "../../lab/scoped_lab.h"
#include "collect/steps/nonwmi_steps.h"
#include "inventory/machine_info_conversions.h"
#include "labgen/lab_generator.h"
#include "platform/network/ipv4_address.h"
#include "temp_dir.h"
#include "util/string_utils.h"

namespace quenlar {
namespace {

constexpr std::uint64_t kMiB = 1048576;

// Physical memory as the resource map tells it: everything above 3 GB lies in large-memory
// descriptors, which the reader does not count.
std::int32_t PhysicalMB(const TLabHost& host) {
  // With 4096 MB of memory only 3072 MB are counted, so the expected value is BytesToMB of 3072
  // MiB. Hosts at or below 3072 MB expect their full memory.
  const std::uint64_t counted = std::min<std::uint64_t>(host.hardware.memoryMB, 3072);
  return static_cast<std::int32_t>(BytesToMB(static_cast<std::int64_t>(counted * kMiB)));
}

void ExpectUser(const TLabHost& host, const TMachineInfoRec_QS2& rec) {
  if (host.server.platformId < kPlatformNT) {
    // The NetBIOS table keeps names in upper case; the computer's own name is no user.
    std::string user = UpperCase(host.user.name.substr(0, 15));
    if (user == UpperCase(host.name)) user.clear();
    EXPECT_EQ(rec.UserName, user);
    EXPECT_EQ(rec.IsLoggedOn, !user.empty());
    return;
  }
  // On NT a user is found only through the registry, so a host that denies its registry reports
  // nobody logged on even with a user.
  const bool loggedOn = !host.user.name.empty() && !host.faults.registryDenied;
  EXPECT_EQ(rec.IsLoggedOn, loggedOn);
  EXPECT_EQ(rec.UserName, loggedOn ? host.user.name : "");
  if (!loggedOn) return;
  // An empty domain or logon server in the facts is expected to read back as the computer's own
  // name.
  EXPECT_EQ(rec.LogonDomain, host.user.domain.empty() ? host.name : host.user.domain);
  EXPECT_EQ(rec.LogonServer, host.user.logonServer.empty() ? host.name : host.user.logonServer);
}

void ExpectHardware(const TLabHost& host, const TMachineInfoRec_QS2& rec) {
  // At most 64 processors are recorded, however many the host has.
  ASSERT_EQ(rec.CPUs.size(), std::min<std::size_t>(host.processors.size(), 64));
  if (!host.processors.empty()) {
    EXPECT_EQ(rec.CPUs[0].MHz, RoundClockSpeed(host.processors[0].mhz));
    EXPECT_EQ(rec.CPUs[0].VendorID, host.processors[0].vendor);
    EXPECT_EQ(rec.CPUs[0].ProcessorNameString, host.processors[0].name);
  }
  EXPECT_EQ(rec.MemTotalPhysicalMB, PhysicalMB(host));
  ASSERT_EQ(rec.Drives.size(), host.disks.size());
  for (std::size_t i = 0; i < host.disks.size(); ++i) {
    const TLabDisk& disk = host.disks[i];
    const TDriveInfoRec_QS2& drive = rec.Drives[i];
    EXPECT_EQ(drive.DriveLetter, disk.letter);
    // Only a fixed disk with a nonzero size is read. Every other drive is expected as removable
    // with zero size and free space and 100 percent free.
    const bool readable = disk.type == TLabDiskType::Fixed && disk.sizeMB > 0;
    EXPECT_EQ(drive.IsRemovable, !readable) << disk.letter;
    EXPECT_EQ(drive.SizeMB, readable ? static_cast<std::int64_t>(disk.sizeMB) : 0);
    EXPECT_EQ(drive.FreeMB, readable ? static_cast<std::int64_t>(disk.freeMB) : 0);
    // Integer division truncates: 100000 MB with 33333 MB free gives 33.
    EXPECT_EQ(drive.FreePerc,
              readable ? static_cast<std::int32_t>(disk.freeMB * 100 / disk.sizeMB) : 100);
  }
}

void ExpectNTFields(const TLabHost& host, const TMachineInfoRec_QS2& rec) {
  EXPECT_EQ(rec.IPAddressText, FormatIPv4(host.address));
  EXPECT_EQ(rec.NetworkInfoIP, StrToIP(FormatIPv4(host.address)));
  EXPECT_EQ(rec.NetworkInfoMAC, static_cast<std::int64_t>(host.mac));
  // The server bit of the server type alone decides between "Server" and "Workstation".
  const bool server = (host.server.type & server_type::kServerOs) != 0;
  EXPECT_EQ(rec.OSCurrentType, server ? "Server" : "Workstation");
  // Version 4 hosts expect a fixed product name instead of their caption.
  if (host.server.versionMajor == 4) {
    EXPECT_EQ(rec.OSProductName, "Windows NT 4.0");
  } else {
    EXPECT_EQ(rec.OSProductName, host.os.caption);
  }
  EXPECT_EQ(rec.OSCurrentBuildNumber, host.os.buildNumber);
  EXPECT_EQ(rec.OSServicePackVersion, host.os.servicePack);
  EXPECT_EQ(rec.OSSystemRoot, host.os.systemRoot);
  EXPECT_EQ(rec.CluIsCluster, host.cluster.member);
  EXPECT_EQ(rec.CluIsVirtual, host.cluster.member && host.cluster.isVirtual);
  if (host.cluster.member) {
    EXPECT_EQ(rec.CluClusterName, host.cluster.name);
    EXPECT_EQ(rec.CluNodeNames, host.cluster.nodes);
  }
  // The non-WMI step sets a model only for a cluster's virtual server; every other host's model
  // stays empty.
  EXPECT_EQ(rec.Model, host.cluster.isVirtual ? "MSCS Virtual" : "");
  ExpectHardware(host, rec);
}

TEST(NonWmiGeneratedLab, EveryHostsRecordAgreesWithItsFacts) {
  TLabGeneratorOptions options;
  options.hosts = 60;
  options.seed = 20;
  options.softwareTitles = 50;
  const TGeneratedLab generated = GenerateLab(options);
  TTempDir dir;
  WriteGeneratedLab(dir.Path(), generated, options);
  TScopedLab lab(dir.Path());

  int completed = 0, failed = 0, clusters = 0;
  for (const TLabHost& host : generated.hosts) {
    SCOPED_TRACE(host.name);
    TMachineInfoRec_QS2 rec;
    // No log sink is given; the test looks only at the record and at thrown exceptions.
    TCollectionTarget target{host.name, rec, nullptr};
    const bool nt = host.server.platformId >= kPlatformNT;
    // An offline host fails on any platform. Registry or admin-share denial fails only NT hosts,
    // so a pre-NT host with those faults is expected to complete.
    const bool fails =
        !host.online || (nt && (host.faults.registryDenied || host.faults.adminShareDenied));
    if (fails) {
      EXPECT_THROW(NonWMI_MachineInfo(target), Exception);
      // A failed step still marks a reachable host online, and an offline host stays offline.
      EXPECT_EQ(rec.IsOnline, host.online);
      ++failed;
      continue;
    }
    NonWMI_MachineInfo(target);
    ++completed;
    EXPECT_TRUE(rec.IsOnline);
    EXPECT_GT(rec.LastHWUpdate, 0);
    // The computer name is expected in upper case, whatever case the generator used.
    EXPECT_EQ(rec.ComputerName, UpperCase(host.name));
    EXPECT_EQ(rec.PlatformID, host.server.platformId);
    EXPECT_EQ(rec.VersionMajor, host.server.versionMajor);
    EXPECT_EQ(rec.VersionMinor, host.server.versionMinor);
    EXPECT_EQ(rec.sv101Type, host.server.type);
    EXPECT_EQ(rec.Comment, host.server.comment);
    ExpectUser(host, rec);
    if (nt) {
      ExpectNTFields(host, rec);
      clusters += host.cluster.member ? 1 : 0;
    } else {
      EXPECT_TRUE(rec.Drives.empty());
      EXPECT_EQ(rec.OSProductName, "");
    }
  }
  // The network holds what the test means to cover.
  EXPECT_GT(completed, 40);
  // The seed must yield failures and cluster members as well as completions, or the failure and
  // cluster branches would go unchecked.
  EXPECT_GT(failed, 0);
  EXPECT_GT(clusters, 0);
}

}  // namespace
}  // namespace quenlar
