// The collection manager against lab hosts: the access checks and their reports, the connection
// cycle, the route each step takes, and the record the steps leave.
#include <gtest/gtest.h>
#include <sys/utsname.h>

#include <cstdio>
#include <fstream>

#include <string>
#include <vector>

#include "../../lab/lab_fixture.h"
#include "../../lab/scoped_lab.h"
#include "collect/collection_manager.h"
#include "log_recorder.h"

namespace quenlar {
namespace {

// Builds a host file that every host shares except in name and address. `extra` goes after the
// last section, so a caller can append [Faults] or [Overrides] sections.
std::string Host(const std::string& name, const std::string& address, const std::string& extra) {
  return "[Host]\nname = " + name + "\ndomain = DEMO\naddress = " + address +
         "\n\n[Server]\nplatform_id = 500\nversion_major = 6\nversion_minor = 1\ntype = 0x1003\n\n"
         "[Os]\ncaption = Microsoft Windows 7 Professional\nversion = 6.1.7601\n"
         "build_number = 7601\n\n[Hardware]\nmanufacturer = Dell Inc.\nmodel = OptiPlex 780\n"
         "memory_mb = 4096\nchassis = 3\n\n[Processor.0]\nname = Core 2\nvendor = GenuineIntel\n"
         "identifier = x86 Family 6 Model 23 Stepping 10\nmhz = 2933\n\n"
         "[Disk.0]\nletter = C:\nsize_mb = 80000\nfree_mb = 20000\nfile_system = NTFS\n\n"
         "[Software.0]\nname = Adobe Reader 9\nversion = 9.4\n\n" +
         extra;
}

// DEMO: PC1 (fixture controller), WS1 a workstation, DENIED refusing its admin share and service
// manager, NOWMI refusing WMI, NOREG refusing its remote registry, VIRT7 a virtual machine with a
// 64-bit processor, OFF offline.
class TManagerLab {
 public:
  // Every host file is written before the scoped lab is created over the directory, so the lab
  // starts with the complete network.
  TManagerLab() {
    fixture_.Write("hosts/WS1.ini", Host("WS1", "127.1.0.10", ""));
    fixture_.Write("hosts/DENIED.ini",
                   Host("DENIED", "127.1.0.11",
                        "[Faults]\nadmin_share_denied = yes\nservice_manager_denied = yes\n"));
    fixture_.Write("hosts/NOWMI.ini",
                   Host("NOWMI", "127.1.0.12", "[Faults]\nwmi_error = 0x80070005\n"));
    fixture_.Write("hosts/NOREG.ini",
                   Host("NOREG", "127.1.0.13", "[Faults]\nregistry_denied = yes\n"));
    std::string vm = Host("VIRT7", "127.1.0.14", "");
    // The counts are the exact lengths of the replaced text: 20 for the model line start and 23
    // for the identifier start. A wrong count would leave a fragment of the old value behind.
    vm.replace(vm.find("model = OptiPlex 780"), 20, "model = VMware Virtual Platform");
    vm.replace(vm.find("identifier = x86 Family"), 23, "identifier = Intel64 Family");
    fixture_.Write("hosts/VIRT7.ini", vm);
    // SILENT answers WMI but has no instance of any class a machine step reads.
    fixture_.Write("hosts/SILENT.ini",
                   Host("SILENT", "127.1.0.16", "[Overrides]\nwmi = nothing.wmi\n"));
    // The override file lives in the host's .d directory, which is created here before the file is
    // written into it.
    std::filesystem::create_directories(fixture_.Dir() / "hosts" / "SILENT.d");
    fixture_.Write("hosts/SILENT.d/nothing.wmi",
                   "[-Win32_OperatingSystem]\n[-Win32_ComputerSystem]\n"
                   "[-Win32_ComputerSystemProduct]\n[-Win32_SystemEnclosure]\n"
                   "[-Win32_NetworkAdapterConfiguration]\nIndex : uint32 = 0\n"
                   "[-Win32_Processor]\nDeviceID : string = CPU0\n"
                   "[-Win32_LogicalDisk]\nDeviceID : string = C:\n");
    // OFF has only [Host] and [Server] sections and is marked offline, so every check against it
    // fails with a network error.
    fixture_.Write("hosts/OFF.ini",
                   "[Host]\nname = OFF\ndomain = DEMO\naddress = 127.1.0.15\n"
                   "online = no\n\n[Server]\nplatform_id = 500\n"
                   "version_major = 5\nversion_minor = 1\ntype = 0x1003\n");
    lab_ = std::make_unique<TScopedLab>(fixture_.Dir());
  }

 private:
  // Members are destroyed in reverse order, so the scoped lab goes before the fixture that holds
  // its files.
  TLabFixture fixture_;
  std::unique_ptr<TScopedLab> lab_;
};

// Ties a manager to a log recorder in the constructor, so every message from the first Connect on
// is recorded.
struct TManagerRun {
  TCollectionManager manager;
  TLogRecorder log;
  TManagerRun() { manager.LogEvent = log.Log(); }
  // Keeps only the message text, for tests that care about wording and order but not levels or
  // sources.
  std::vector<std::string> Messages() {
    std::vector<std::string> messages;
    for (const TLoggedLine& line : log.Lines()) messages.push_back(line.msg);
    return messages;
  }
};

TEST(CollectionManagerTest, WithoutChecksOrWMIConnectHoldsOnlyTheName) {
  TManagerLab lab;
  TManagerRun run;
  // With false as the second argument and no checks enabled, Connect makes no WMI attempt. The
  // record keeps only the computer name and the log holds a single level-7 line.
  ASSERT_TRUE(run.manager.Connect("WS1", false, "", "", ""));
  TMachineInfoRec_QS2 expected;
  expected.ComputerName = "WS1";
  EXPECT_EQ(run.manager.MachineInfoRec(), expected);
  EXPECT_EQ(
      run.log.Lines(),
      (std::vector<TLoggedLine>{{"Try WMI = False", 7, "TCollectionManager.Connect", "WS1"}}));
}

TEST(CollectionManagerTest, AFailedCheckIsReportedAndConnectReturnsFalse) {
  TManagerLab lab;
  struct TCase {
    const char* computer;
    bool adminShare;
    std::string procName;
    std::string report;
  };
  // Each case enables exactly one check. The report carries the system error code and text of that
  // check and host, so OFF gives different codes for the share and the service manager.
  const TCase cases[] = {
      {"DENIED", true, "TCollectionManager.AccessCheckAdminShare",
       "Access Failed : 5 \"Access is denied.\""},
      {"DENIED", false, "TCollectionManager.AccessCheckServiceManager",
       "Access Failed : 5 \"Access is denied.\""},
      {"OFF", true, "TCollectionManager.AccessCheckAdminShare",
       "Access Failed : 53 \"The network path was not found.\""},
      {"OFF", false, "TCollectionManager.AccessCheckServiceManager",
       "Access Failed : 1722 \"The RPC server is unavailable.\""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.procName + " " + c.computer);
    TManagerRun run;
    run.manager.CheckAccessAdminShare = c.adminShare;
    run.manager.CheckAccessServiceManager = !c.adminShare;
    // A failed check is logged at level 4 under the check's own procedure name, Connect returns
    // false, and WMI is never tried.
    EXPECT_FALSE(run.manager.Connect(c.computer, true, "", "", ""));
    EXPECT_EQ(run.log.Lines(), (std::vector<TLoggedLine>{{c.report, 4, c.procName, c.computer}}));
    EXPECT_FALSE(run.manager.ConnectedWMI());
  }
  // Called directly, the registry check throws instead of logging. Its message names the procedure
  // and the system error.
  TManagerRun direct;
  try {
    direct.manager.AccessCheckRegistry("NOREG");
    FAIL() << "the registry check passed a host that denies its registry";
  } catch (const Exception& error) {
    EXPECT_EQ(error.Message(),
              "TCollectionManager.AccessCheckRegistry : System Error : 5 \"Access is denied.\"");
  }
}

TEST(CollectionManagerTest, PassedChecksAndARefusedWMIConnection) {
  TManagerLab lab;
  TManagerRun ok;
  ok.manager.CheckAccessAdminShare = true;
  ok.manager.CheckAccessReg = true;
  ok.manager.CheckAccessServiceManager = true;
  // With all three checks on they run in the order admin share, registry, service manager, and
  // only then is WMI tried.
  ASSERT_TRUE(ok.manager.Connect("WS1", true, "", "", ""));
  EXPECT_EQ(ok.Messages(),
            (std::vector<std::string>{
                "AccessCheckAdminShare : Success", "AccessCheckRegistry : Success",
                "AccessCheckServiceManager : Success", "Try WMI = True", "Use WMI = True"}));
  EXPECT_TRUE(ok.manager.ConnectedWMI());
  EXPECT_TRUE(ok.manager.MachineInfoRec().IsOnline);
  // Disconnect drops the WMI connection that Connect set up.
  ok.manager.Disconnect();
  EXPECT_FALSE(ok.manager.ConnectedWMI());

  TManagerRun refused;
  // A refused WMI connection makes Connect throw rather than return false. Before throwing it logs
  // a level-7 line in "procedure : message" form, and the record stays offline.
  EXPECT_ANY_THROW(refused.manager.Connect("NOWMI", true, "", "", ""));
  std::vector<TLoggedLine> lines = refused.log.Lines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].msg, "Try WMI = True");
  EXPECT_EQ(lines[1].level, 7);
  EXPECT_NE(lines[1].msg.find(" : "), std::string::npos) << lines[1].msg;
  EXPECT_FALSE(refused.manager.MachineInfoRec().IsOnline);
}

TEST(CollectionManagerTest, MachineStepsFillTheRecordThroughWMI) {
  TManagerLab lab;
  struct TCase {
    const char* computer;
    std::uint8_t architecture;
    bool isVirtual;
    std::uint8_t chassis;
  };
  const TCase cases[] = {
      {"WS1", 1, false, 3},
      {"VIRT7", 2, true, 25},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.computer);
    TManagerRun run;
    // GetMachineInfo needs a WMI connection, so Connect with WMI comes first.
    ASSERT_TRUE(run.manager.Connect(c.computer, true, "", "", ""));
    run.manager.GetMachineInfo();
    TMachineInfoRec_QS2 rec = run.manager.MachineInfoRec();
    // The 64-bit processor identifier gives architecture 2 instead of 1. The virtual-platform
    // model marks the record virtual and replaces the file's chassis 3 with 25.
    EXPECT_EQ(rec.CPUAchitecture, c.architecture);
    EXPECT_EQ(rec.CluIsVirtual, c.isVirtual);
    EXPECT_EQ(rec.ChassisType, c.chassis);
    EXPECT_FALSE(rec.IsDNSServer);  // a workstation: the service step does not run
    EXPECT_TRUE(rec.IsOnline);
    EXPECT_NE(rec.LastHWUpdate, 0);
    EXPECT_NE(rec.LastUserUpdate, 0);
    // The machine steps set the hardware and user times but not the software time, which only
    // GetSoftwareInfo sets.
    EXPECT_EQ(rec.LastSWUpdate, 0);
    ASSERT_EQ(rec.Drives.size(), 1u);
    EXPECT_EQ(rec.Drives[0].SizeMB, 80000);
  }
}

TEST(CollectionManagerTest, SoftwareBeforeVersion6IsReadThroughTheRemoteRegistry) {
  TManagerLab lab;
  // NOREG refuses its remote registry but answers WMI's registry provider.
  struct TCase {
    std::int32_t major;
    bool succeeds;
  };
  // The same host with two version majors decides the route. Major 6 reads through WMI and
  // succeeds; major 5 takes the remote registry, which NOREG refuses.
  for (const TCase c : {TCase{6, true}, TCase{5, false}}) {
    SCOPED_TRACE(c.major);
    TManagerRun run;
    ASSERT_TRUE(run.manager.Connect("NOREG", true, "", "", ""));
    if (c.succeeds) {
      run.manager.GetSoftwareInfo("", c.major);
      EXPECT_NE(run.manager.MachineInfoRec().SoftwareList.find("Adobe Reader 9"),
                std::string::npos);
      EXPECT_NE(run.manager.MachineInfoRec().LastSWUpdate, 0);
    } else {
      // The failed read throws after logging at level 7 under GetSoftwareInfo, and it leaves the
      // software time unset.
      EXPECT_ANY_THROW(run.manager.GetSoftwareInfo("", c.major));
      EXPECT_EQ(run.manager.MachineInfoRec().LastSWUpdate, 0);
      EXPECT_EQ(run.log.Lines().back().procName, "TCollectionManager.GetSoftwareInfo");
      EXPECT_EQ(run.log.Lines().back().level, 7);
    }
  }
}

// A computer that answers the connection but no step: every step's "No Data", the ones at level
// 5 failing the computer for its worker; the record holds nothing but its name and times.
TEST(CollectionManagerTest, AComputerThatAnswersNoStep) {
  TManagerLab lab;
  TManagerRun run;
  ASSERT_TRUE(run.manager.Connect("SILENT", true, "", "", ""));
  run.manager.GetMachineInfo();
  std::vector<std::string> noData;
  for (const TLoggedLine& line : run.log.Lines()) {
    // The filter keeps log order, so the expected list fixes both the order the steps run in and
    // each step's level.
    if (line.msg.ends_with("No Data"))
      noData.push_back(std::to_string(line.level) + " " + line.msg);
  }
  EXPECT_EQ(noData,
            (std::vector<std::string>{"5 WMI_OperatingSystem : No Data",
                                      "5 WMI_ComputerSystem : No Data", "6 WMI_OSProduct : No Data",
                                      "5 WMIQuery : No Data", "5 WMI_Network : No Data",
                                      "5 WMI_Processor : No Data", "5 WMI_LogicalDisk : No Data"}));
  TMachineInfoRec_QS2 rec = run.manager.MachineInfoRec();
  EXPECT_TRUE(rec.OSProductName.empty());
  EXPECT_TRUE(rec.CPUs.empty());
  EXPECT_TRUE(rec.Drives.empty());
}

// This computer through its own provider: its kernel as the version, its memory, processors,
// drives and installed packages.
TEST(CollectionManagerTest, ThisComputerThroughItsProvider) {
  TManagerRun run;
  ASSERT_TRUE(run.manager.Connect(".", true, "", "", ""));
  run.manager.GetMachineInfo();
  TMachineInfoRec_QS2 rec = run.manager.MachineInfoRec();
  // GetSoftwareInfo takes the product name and version major found by GetMachineInfo, so it has to
  // follow it.
  run.manager.GetSoftwareInfo(rec.OSProductName, rec.VersionMajor);
  rec = run.manager.MachineInfoRec();

  utsname system{};
  ASSERT_EQ(::uname(&system), 0);
  int major = 0, minor = 0;
  // A release such as "6.8.0-45-generic" yields major 6 and minor 8. Both numbers must parse.
  ASSERT_EQ(std::sscanf(system.release, "%d.%d", &major, &minor), 2);
  EXPECT_EQ(rec.VersionMajor, major);
  EXPECT_EQ(rec.VersionMinor, minor);
  EXPECT_TRUE(rec.OSCurrentVersion.starts_with(std::to_string(major) + "." + std::to_string(minor)))
      << rec.OSCurrentVersion;

  std::ifstream meminfo("/proc/meminfo");
  std::string key;
  long long kib = 0;
  // The first line of /proc/meminfo is "MemTotal:" with a value in KiB. Dividing by 1024 gives MB,
  // and the tolerance of 1 allows for rounding in the record.
  meminfo >> key >> kib;
  ASSERT_EQ(key, "MemTotal:");
  EXPECT_NEAR(rec.MemTotalPhysicalMB, kib / 1024, 1);

  EXPECT_FALSE(rec.CPUs.empty());
  EXPECT_GT(rec.CPUs.front().MHz, 0);
  ASSERT_FALSE(rec.Drives.empty());
  EXPECT_GT(rec.Drives.front().SizeMB, 0);
  EXPECT_TRUE(rec.IsOnline);
  // The build needs cmake, so its package is installed wherever this test runs.
  EXPECT_NE(rec.SoftwareList.find("\r\ncmake\r\n"), std::string::npos);
  // The software list also holds the product name of the operating system.
  EXPECT_NE(rec.SoftwareList.find(rec.OSProductName), std::string::npos);
}

}  // namespace
}  // namespace quenlar
