// The non-WMI machine step against lab hosts of every kind: the record equals the host's facts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "collect/steps/nonwmi_steps.h"
#include "inventory/machine_info_conversions.h"
#include "log_recorder.h"
#include "nonwmi_record_expect.h"
#include "nonwmi_test_lab.h"
#include "platform/registry/registry.h"

namespace quenlar {
namespace {

// The procedure names that log lines carry for the machine step and for the user step it runs.
constexpr const char* kMachineProc = "TCollectionManager.NonWMI_MachineInfo";
constexpr const char* kUserProc = "TCollectionManager.NonWMI_User";
constexpr const char* kTcpipImage = "system32\\DRIVERS\\tcpip.sys";
constexpr const char* kProvider = "%SystemRoot%\\System32\\wsock32.dll";
// The feature-set value that most lab CPUs report.
constexpr std::uint32_t kDefaultFeatures = 0x21193FFF;

// Builds the record of a host whose server information answered: online, name, platform, version,
// type bits and comment. Every other field stays default, so each expectation sets only what that
// host supplies.
TMachineInfoRec_QS2 Answered(const char* name, int platform, int major, int minor,
                             std::uint32_t type, const char* comment) {
  TMachineInfoRec_QS2 rec;
  rec.IsOnline = true;
  rec.ComputerName = name;
  rec.PlatformID = platform;
  rec.VersionMajor = major;
  rec.VersionMinor = minor;
  rec.sv101Type = type;
  rec.Comment = comment;
  return rec;
}

void SetUser(TMachineInfoRec_QS2& rec, const char* user, const char* domain, const char* server) {
  rec.IsLoggedOn = true;
  rec.UserName = user;
  rec.LogonDomain = domain;
  rec.LogonServer = server;
}

void SetOS(TMachineInfoRec_QS2& rec, const char* product, const char* version, const char* type,
           const char* build, const char* root, const char* servicePack) {
  rec.OSProductName = product;
  rec.OSCurrentVersion = version;
  rec.OSCurrentType = type;
  rec.OSCurrentBuildNumber = build;
  rec.OSSystemRoot = root;
  rec.OSServicePackVersion = servicePack;
}

// NetworkInfoIP must equal StrToIP of the address text. Every host with TCP/IP facts shares the
// same tcpip image and provider paths.
void SetNetwork(TMachineInfoRec_QS2& rec, const char* address, std::int64_t mac, const char* host,
                const char* domain) {
  rec.IPAddressText = address;
  rec.NetworkInfoIP = StrToIP(address);
  rec.NetworkInfoMAC = mac;
  rec.TcpipImagePath = kTcpipImage;
  rec.TcpipProviderPath = kProvider;
  rec.DNSHostName = host;
  rec.DNSDomain = domain;
}

// Total and available physical memory are expected to be the same figure.
void SetMemory(TMachineInfoRec_QS2& rec, std::int32_t physicalMB) {
  rec.MemTotalPhysicalMB = physicalMB;
  rec.MemAvailPhysicalMB = physicalMB;
}

TMachineInfoRec_QS2 ExpectedNT4Server() {
  TMachineInfoRec_QS2 rec = Answered("NT4SRV", 500, 4, 0, 0x900B, "Primary controller");
  // The product name and type come from the version and the server bits, not the registry.
  SetOS(rec, "Windows NT 4.0", "4.0", "Server", "1381", "C:\\WINNT", "Service Pack 6");
  rec.OSProductID = "51222-270-0000007-11111";
  rec.OSRegisteredOwner = "Admin";
  rec.OSRegisteredOrganization = "Demo Industries";
  SetNetwork(rec, "127.1.0.2", 0x00A0C9112233, "nt4srv", "demo.lab");
  rec.IsDNSServer = true;
  rec.IsWinsServer = true;
  // CPU entries list clock MHz, identifier, vendor, name and feature set; this host's processor
  // has an empty name.
  rec.CPUs = {{400, "x86 Family 6 Model 5 Stepping 2", "GenuineIntel", "", 0x1FF}};
  SetMemory(rec, 128);
  // Drive entries give free MB, free percent, size MB and the removable flag: 1000 MB free of 4000
  // is 25 percent.
  rec.Drives = {{"", "C:", 1000, 25, 4000, false, 0}};
  return rec;
}

TMachineInfoRec_QS2 ExpectedW2KServer() {
  TMachineInfoRec_QS2 rec = Answered("W2KSRV", 500, 5, 0, 0x9003, "");
  SetUser(rec, "Administrator", "W2KSRV", "W2KSRV");
  SetOS(rec, "Microsoft Windows 2000 Server", "5.0", "Server", "2195", "C:\\WINNT",
        "Service Pack 4");
  SetNetwork(rec, "127.1.0.3", 0x000C29000003, "W2KSRV", "");
  rec.IsDHCPServer = true;  // its DNS service is paused, which is not running
  const TCPUInfoRec_QS2 cpu{866, "x86 Family 6", "GenuineIntel", "Pentium III", kDefaultFeatures};
  // Two identical processors give two entries, not one merged entry.
  rec.CPUs = {cpu, cpu};
  SetMemory(rec, 1024);  // 1023 MB rounds to an even number
  rec.Drives = {{"", "C:", 8000, 100, 8000, false, 0}};
  return rec;
}

TMachineInfoRec_QS2 ExpectedXPWorkstation() {
  TMachineInfoRec_QS2 rec = Answered("XPWS", 500, 5, 1, 0x11003, "Accounting");
  SetUser(rec, "jdoe", "DEMO", "NT4SRV");
  SetOS(rec, "Microsoft Windows XP Professional", "5.1", "Workstation", "2600", "C:\\WINDOWS",
        "Service Pack 3");
  rec.OSProductID = "76487-OEM-0011903-00102";
  rec.OSRegisteredOwner = "Authorized User";
  rec.OSRegisteredOrganization = "Demo Industries";
  SetNetwork(rec, "127.1.0.4", 0x00155DFA8CED, "xpws", "demo.lab");
  rec.CPUs = {{2200, "x86 Family 6 Model 15 Stepping 11", "GenuineIntel",
               "Intel(R) Core(TM)2 Duo CPU     T7500  @ 2.20GHz", kDefaultFeatures}};
  SetMemory(rec, 2048);
  // A drive without medium and a removable drive have no administrative share.
  rec.Drives = {{"", "A:", 0, 100, 0, true, 0},
                {"", "C:", 30112, 39, 76308, false, 0},
                {"", "D:", 0, 100, 0, true, 0}};
  return rec;
}

TMachineInfoRec_QS2 ExpectedClusterNode() {
  TMachineInfoRec_QS2 rec = Answered("W2K3N1", 500, 5, 2, 0x01009003, "");
  SetOS(rec, "Microsoft(R) Windows(R) Server 2003, Enterprise Edition", "5.2", "Server", "3790", "",
        "Service Pack 2");
  SetNetwork(rec, "127.1.0.5", 0x000C29000005, "W2K3N1", "");
  SetMemory(rec, 3072);  // memory above 4 GB is in large-memory descriptors
  // 7000 MB free of 70000 gives 10 percent.
  rec.Drives = {{"", "C:", 7000, 10, 70000, false, 0}};
  rec.CluIsCluster = true;
  rec.CluClusterName = "CLU1";
  rec.CluNodeNames = {"W2K3N1", "W2K3N2"};
  return rec;
}

TMachineInfoRec_QS2 ExpectedClusterVirtualServer() {
  // A cluster's virtual server has only the version-derived OS fields, no CPUs or memory, and only
  // its cluster disk S:. It is marked virtual, with MSCS as manufacturer and model.
  TMachineInfoRec_QS2 rec = Answered("CLUVS1", 500, 5, 2, 0x01009003, "");
  SetOS(rec, "", "5.2", "Server", "", "", "");
  SetNetwork(rec, "127.1.0.6", 0x000C29000006, "CLUVS1", "");
  // 299 MB free of 300 gives 99 percent, so the percentage is truncated, not rounded.
  rec.Drives = {{"", "S:", 299, 99, 300, false, 0}};
  rec.CluIsCluster = true;
  rec.CluIsVirtual = true;
  rec.CluClusterName = "CLU1";
  rec.CluNodeNames = {"W2K3N1", "W2K3N2"};
  rec.Manufacturer = "MSCS";
  rec.Model = "MSCS Virtual";
  return rec;
}

TMachineInfoRec_QS2 ExpectedWindows7() {
  TMachineInfoRec_QS2 rec = Answered("WIN7", 500, 6, 1, 0x1003, "");
  SetUser(rec, "jdoe", "DEMO", "WIN7");
  SetOS(rec, "Windows 7 Professional", "6.1", "Workstation", "7601", "C:\\Windows",
        "Service Pack 1");
  SetNetwork(rec, "127.1.0.7", 0x001E4FAABBCC, "WIN7", "");
  rec.CPUs = {{3200, "Intel64 Family 6 Model 37 Stepping 5", "GenuineIntel",
               "Intel(R) Core(TM) i5 CPU", kDefaultFeatures}};
  SetMemory(rec, 3072);
  rec.Drives = {{"", "C:", 1, 100, 1, false, 0}};
  return rec;
}

// No CPUs, memory or drives are expected for this host, only its server answer, OS version fields
// and network facts.
TMachineInfoRec_QS2 ExpectedVista() {
  TMachineInfoRec_QS2 rec = Answered("VISTA", 500, 6, 0, 0x1003, "");
  SetOS(rec, "Windows Vista (TM) Business", "6.0", "Workstation", "6002", "", "");
  SetNetwork(rec, "127.1.0.8", 0, "VISTA", "");  // ARP knows no MAC for it
  return rec;
}

TMachineInfoRec_QS2 ExpectedServiceManagerDenied() {
  TMachineInfoRec_QS2 rec = Answered("SVCDENY", 500, 5, 2, 0x9003, "");
  SetOS(rec, "", "5.2", "Server", "", "", "");
  // Its DNS service runs, but nobody may ask.
  SetNetwork(rec, "127.1.0.14", 0, "SVCDENY", "");
  return rec;
}

// Windows 9x: only the user step's fields.
TMachineInfoRec_QS2 ExpectedWindows98WithUser() {
  // Platform 400 hosts get only the logged-on flag and user name from the user step; domain and
  // logon server stay empty.
  TMachineInfoRec_QS2 rec = Answered("W98A", 400, 4, 10, 0x3, "");
  rec.IsLoggedOn = true;
  rec.UserName = "ALICE";  // NetBIOS keeps names in upper case
  return rec;
}

TMachineInfoRec_QS2 ExpectedWindows98Alone() {
  return Answered("W98B", 400, 4, 0, 0x1, "");
}

// Pairs a lab host with a function that builds its expected record. The function is called inside
// the test, so each instance compares against a freshly built record.
struct TMachineCase {
  const char* host;
  TMachineInfoRec_QS2 (*expected)();
};

const TMachineCase kMachineCases[] = {
    {"NT4SRV", ExpectedNT4Server},
    {"W2KSRV", ExpectedW2KServer},
    {"XPWS", ExpectedXPWorkstation},
    {"W2K3N1", ExpectedClusterNode},
    {"CLUVS1", ExpectedClusterVirtualServer},
    {"WIN7", ExpectedWindows7},
    {"VISTA", ExpectedVista},
    {"SVCDENY", ExpectedServiceManagerDenied},
    {"W98A", ExpectedWindows98WithUser},
    {"W98B", ExpectedWindows98Alone},
};

class NonWmiMachineStepTest : public ::testing::TestWithParam<TMachineCase> {};

// LastOnline and LastHWUpdate are only checked to be set, since they are times the expected
// records don't hold. A successful run logs exactly the two level-7 start lines, machine step
// first, and nothing else.
TEST_P(NonWmiMachineStepTest, FillsTheRecordFromTheHostsFacts) {
  TNonWmiLab lab;
  lab.Start();
  TMachineInfoRec_QS2 rec;
  TLogRecorder log;
  TCollectionTarget target{GetParam().host, rec, log.Log()};
  NonWMI_MachineInfo(target);
  ExpectSameMachineFields(rec, GetParam().expected());
  EXPECT_GT(rec.LastOnline, 0);
  EXPECT_GT(rec.LastHWUpdate, 0);
  const std::string host = GetParam().host;
  EXPECT_EQ(log.Lines(), (std::vector<TLoggedLine>{
                             {"NonWMI_MachineInfo : Start", 7, kMachineProc, host},
                             {"NonWMI_User : Start", 7, kUserProc, host},
                         }));
}

// Each instance is named after its host.
INSTANTIATE_TEST_SUITE_P(LabHosts, NonWmiMachineStepTest, ::testing::ValuesIn(kMachineCases),
                         [](const auto& param) { return std::string(param.param.host); });

struct TFailureCase {
  const char* host;
  TLoggedLine failure;  // the one report after the two starts
  bool online;          // the user step completed before the failure
};

// GONE and NOSUCHHOST fail in the user step's server query, so the record never goes online.
// REGDENY and SHAREDENY fail later, inside the machine step, after the user step has marked the
// host online.
const TFailureCase kFailureCases[] = {
    {"GONE",
     {"Exception : ZWNetServerGetInfo : The network path was not found.", 6, kUserProc, "GONE"},
     false},
    {"REGDENY", {"ENetInfoError : Access is denied.", 6, kMachineProc, "REGDENY"}, true},
    {"SHAREDENY",
     {"Exception : ZWNetServerDiskEnum : Access is denied.", 6, kMachineProc, "SHAREDENY"},
     true},
    {"NOSUCHHOST",
     {"Exception : ZWNetServerGetInfo : The network path was not found.", 6, kUserProc,
      "NOSUCHHOST"},
     false},
};

class NonWmiMachineFailureTest : public ::testing::TestWithParam<TFailureCase> {};

// Every failure logs exactly one level-6 line after the two starts and then raises. LastHWUpdate
// stays 0, so it is set only when the whole step completes.
TEST_P(NonWmiMachineFailureTest, ReportsOnceAndRaises) {
  TNonWmiLab lab;
  lab.Start();
  TMachineInfoRec_QS2 rec;
  TLogRecorder log;
  TCollectionTarget target{GetParam().host, rec, log.Log()};
  EXPECT_THROW(NonWMI_MachineInfo(target), Exception);
  const std::string host = GetParam().host;
  EXPECT_EQ(log.Lines(), (std::vector<TLoggedLine>{
                             {"NonWMI_MachineInfo : Start", 7, kMachineProc, host},
                             {"NonWMI_User : Start", 7, kUserProc, host},
                             GetParam().failure,
                         }));
  EXPECT_EQ(rec.IsOnline, GetParam().online);
  EXPECT_EQ(rec.LastHWUpdate, 0);
}

INSTANTIATE_TEST_SUITE_P(LabHosts, NonWmiMachineFailureTest, ::testing::ValuesIn(kFailureCases),
                         [](const auto& param) { return std::string(param.param.host); });

// The readers before the disk enumeration have filled their fields when it is refused.
TEST(NonWmiMachineStep, KeepsWhatWasReadBeforeTheDiskListIsRefused) {
  TNonWmiLab lab;
  lab.Start();
  TMachineInfoRec_QS2 rec;
  TCollectionTarget target{"SHAREDENY", rec, nullptr};
  EXPECT_THROW(NonWMI_MachineInfo(target), Exception);
  EXPECT_EQ(rec.IPAddressText, "127.1.0.13");
  EXPECT_EQ(rec.OSCurrentVersion, "5.1");
  EXPECT_EQ(rec.OSCurrentType, "Workstation");
  EXPECT_TRUE(rec.Drives.empty());
}

// The host's own registry holds a resource list longer than the reader's buffer.
TEST(NonWmiMachineStep, FailsOnAResourceListLongerThanItsBuffer) {
  TNonWmiLab lab;
  std::string words;
  // 257 words of 4 bytes make 1028 bytes, four more than the 1024-byte list that the memory reader
  // still accepts.
  for (int i = 0; i < 257; ++i) words += (i == 0 ? "" : ",") + std::string("03,01,00,00");
  lab.Write("hosts/XPWS.d/long_list.reg",
            "Windows Registry Editor Version 5.00\n\n"
            "[HKEY_LOCAL_MACHINE\\HARDWARE\\RESOURCEMAP\\System Resources\\Physical Memory]\n"
            "\".Translated\"=hex(8):" +
                words + "\n");
  std::string host = NonWmiHostFile("XPWS");
  // The lab's XPWS host text with an [Overrides] section appended, so XPWS keeps its other facts.
  lab.Write("hosts/XPWS.ini", host + "\n[Overrides]\nreg = long_list.reg\n");
  lab.Start();
  TMachineInfoRec_QS2 rec;
  TLogRecorder log;
  TCollectionTarget target{"XPWS", rec, log.Log()};
  // The registry error propagates with its own type, not wrapped, after the step logs it as the
  // third line.
  EXPECT_THROW(NonWMI_MachineInfo(target), ERegistryException);
  ASSERT_EQ(log.Lines().size(), 3u);
  EXPECT_EQ(log.Lines()[2], (TLoggedLine{"ERegistryException : Invalid data type for '.Translated'",
                                         6, kMachineProc, "XPWS"}));
  EXPECT_EQ(rec.LastHWUpdate, 0);
}

}  // namespace
}  // namespace quenlar
