// The steps over many instances against lab hosts: adapters, processors, drives and services.
#include <gtest/gtest.h>

#include "collect/steps/wmi_steps.h"
#include "inventory/machine_info_conversions.h"
#include "util/date_time.h"
#include "wmi_step_lab.h"

namespace quenlar {
namespace {

// Each test builds its own TWmiStepLab: a case sets a host with lab_.Host and runs one step
// against it with lab_.Run, reading back the record, the raised text and the logged lines.
class WmiDeviceStepsTest : public ::testing::Test {
 protected:
  TWmiStepLab lab_;
};

// ---- WMI_Network

const std::string kTwoAdapters = HostHead("WS1", "0x00011003", "127.1.0.20") +
                                 "[Adapter.0]\n"
                                 "description = Intel(R) PRO/1000\n"
                                 "address = 127.1.0.20\n"
                                 "mask = 255.255.255.0\n"
                                 "gateway = 127.1.0.1\n"
                                 "mac = 00:15:5D:FA:8C:ED\n"
                                 "dns_host = ws1\n"
                                 "dns_domain = demo.lab\n"
                                 "metric = 20\n"
                                 "[Adapter.1]\n"
                                 "description = Unrouted\n"
                                 "address = 127.9.0.5\n"
                                 "mask = 255.255.0.0\n"
                                 "mac = 00:15:5D:00:00:01\n"
                                 "metric = 5\n"
                                 "[Adapter.2]\n"
                                 "description = Disabled\n"
                                 "mac = 00:15:5D:00:00:02\n";

// Of the three adapter sections, Adapter.1 has no gateway and Adapter.2 no address, so only
// Adapter.0's values appear in the record; its MAC text 00:15:5D:FA:8C:ED becomes the integer
// 0x00155DFA8CED.
TEST_F(WmiDeviceStepsTest, NetworkKeepsTheRoutedAdapterOfTheHost) {
  lab_.Host("WS1", kTwoAdapters);
  const TWmiStepRun run = lab_.Run(WMI_Network, "WS1");
  TMachineInfoRec_QS2 expected;
  expected.IPAddressText = "127.1.0.20";
  expected.NetworkInfoIP = StrToIP("127.1.0.20");
  expected.NetworkSubnetMask = StrToIP("255.255.255.0");
  expected.NetworkInfoGateway = StrToIP("127.1.0.1");
  expected.NetworkInfoMAC = 0x00155DFA8CED;
  expected.DNSHostName = "ws1";
  expected.DNSDomain = "demo.lab";
  expected.IsOnline = true;
  // LastOnline is the time of the run, so it is copied from the result and only checked to fall
  // after 2020.
  expected.LastOnline = run.Rec.LastOnline;
  EXPECT_GT(run.Rec.LastOnline, EncodeDate(2020, 1, 1));
  EXPECT_EQ(run.Rec, expected);
  EXPECT_EQ(run.Raised, "");
  EXPECT_EQ(run.Lines,
            (std::vector<TLoggedLine>{Line("WMI_Network : Start", 7, "WMI_Network", "WS1")}));
}

// One added adapter instance with every property the step reads; an empty text leaves the
// property null, "{}" makes an array empty.
struct TAdapterFacts {
  std::string caption;
  std::string address;
  std::string subnet = "255.255.255.0";
  std::string gateway = "127.1.0.1";
  // Type and value together as "type = value", so a case can give the metric as a string that does
  // not parse.
  std::string metric = "uint32 = 20";
  // An empty text writes the MACAddress property with no value.
  std::string mac = "00:1A:2B:3C:4D:5E";
};

// Builds one property line of string-array type: no value, an empty array, or an array of one
// quoted element.
std::string ArrayLine(const std::string& name, const std::string& item) {
  if (item.empty()) return name + " : string[]\n";
  if (item == "{}") return name + " : string[] = {}\n";
  return name + " : string[] = {\"" + item + "\"}\n";
}

// IPEnabled is always true and the DNS names are fixed, so a case varies only caption, addresses,
// metric and MAC.
std::string Adapter(const TAdapterFacts& facts) {
  return "[Win32_NetworkAdapterConfiguration]\nCaption : string = " + facts.caption +
         "\nIPEnabled : boolean = true\n" + ArrayLine("IPAddress", facts.address) +
         ArrayLine("IPSubnet", facts.subnet) + ArrayLine("DefaultIPGateway", facts.gateway) +
         "IPConnectionMetric : " + facts.metric + "\nMACAddress : string" +
         (facts.mac.empty() ? "" : " = " + facts.mac) +
         "\nDNSHostName : string = host\nDNSDomain : string = demo.lab\n";
}

std::string Routed(const std::string& caption, const std::string& address, int metric) {
  TAdapterFacts facts{caption, address};
  facts.metric = "uint32 = " + std::to_string(metric);
  return Adapter(facts);
}

TEST_F(WmiDeviceStepsTest, NetworkChoosesAmongAdapters) {
  struct TCase {
    const char* name;
    std::string adapters;
    const char* keptAddress;  // empty: none kept
    // Expected IsOnline, and with it whether LastOnline is set.
    bool online;
  } cases[] = {
      {"smaller metric later", Routed("A", "127.2.0.1", 20) + Routed("B", "127.2.0.2", 10),
       "127.2.0.2", true},
      {"smaller metric first", Routed("A", "127.2.0.1", 10) + Routed("B", "127.2.0.2", 20),
       "127.2.0.1", true},
      {"equal metrics: the later", Routed("A", "127.2.0.1", 10) + Routed("B", "127.2.0.2", 10),
       "127.2.0.2", true},
      {"no gateway never kept",
       Adapter({"A", "127.2.0.1", "255.0.0.0", "", "uint32 = 1"}) + Routed("B", "127.2.0.2", 30),
       "127.2.0.2", true},
      {"zero gateway never kept", Adapter({"A", "127.2.0.1", "255.0.0.0", "0.0.0.0"}), "", true},
      {"empty subnet never kept", Adapter({"A", "127.2.0.1", "{}"}), "", true},
      {"ends with loopback", Routed("A", "127.2.0.1", 10) + Routed("Loopback", "127.2.0.9", 1),
       "127.2.0.1", false},
      {"loopback alone", Routed("[00000009] Microsoft LOOPBACK Adapter", "127.2.0.9", 1), "",
       false},
      {"loopback skipped in the middle",
       Routed("A", "127.2.0.1", 20) + Routed("x loopback x", "127.2.0.9", 1) +
           Routed("B", "127.2.0.2", 20),
       "127.2.0.2", true},
      {"unreadable metric counts 255",
       Adapter({"A", "127.2.0.1", "255.0.0.0", "127.1.0.1", "string = low"}) +
           Adapter({"B", "127.2.0.2", "255.0.0.0", "127.1.0.1", "string = 256"}),
       "127.2.0.1", true},
      {"metric of 255 beats the unreadable one",
       Adapter({"A", "127.2.0.1", "255.0.0.0", "127.1.0.1", "string = low"}) +
           Adapter({"B", "127.2.0.2", "255.0.0.0", "127.1.0.1", "string = 255"}),
       "127.2.0.2", true},
  };
  for (const TCase& c : cases) {
    // The host is set again for each case, with that case's adapter instances as the third
    // argument.
    lab_.Host("WS1", HostHead("WS1"), c.adapters);
    const TWmiStepRun run = lab_.Run(WMI_Network, "WS1");
    EXPECT_EQ(run.Raised, "") << c.name;
    EXPECT_EQ(run.Rec.IPAddressText, c.keptAddress) << c.name;
    // keptAddress is never null, so dereferencing tests for the empty text; with no adapter kept,
    // IP and gateway stay 0.
    EXPECT_EQ(run.Rec.NetworkInfoIP, *c.keptAddress ? StrToIP(c.keptAddress) : 0u) << c.name;
    EXPECT_EQ(run.Rec.NetworkInfoGateway, *c.keptAddress ? StrToIP("127.1.0.1") : 0u) << c.name;
    EXPECT_EQ(run.Rec.IsOnline, c.online) << c.name;
    EXPECT_EQ(run.Rec.LastOnline != 0, c.online) << c.name;
  }
}

// From the cases: the first of several addresses is taken; a null address, an empty array or a
// plain string (not an array) leaves no address. A MAC with colons or twelve bare hex digits is
// read; one with dashes, or a null one, gives kNoMACAddress.
TEST_F(WmiDeviceStepsTest, NetworkAddressAndHardwareAddressFallbacks) {
  struct TCase {
    const char* extra;
    const char* address;
    std::int64_t mac;
  } cases[] = {
      {"IPAddress : string[]\nMACAddress : string = 00:1A:2B:3C:4D:5E\n", "", 0x001A2B3C4D5E},
      {"IPAddress : string[] = {}\nMACAddress : string = 00-1A-2B-3C-4D-5E\n", "", kNoMACAddress},
      {"IPAddress : string[] = {\"127.2.0.1\", \"127.2.0.2\"}\nMACAddress : string\n", "127.2.0.1",
       kNoMACAddress},
      {"IPAddress : string = 127.2.0.1\nMACAddress : string = 001a2b3c4d5e\n", "", 0x001A2B3C4D5E},
  };
  for (const TCase& c : cases) {
    // Subnet and gateway are fixed here so that only the address and MAC lines of each case
    // differ.
    lab_.Host("WS1", HostHead("WS1"),
              std::string("[Win32_NetworkAdapterConfiguration]\nCaption : string = A\nIPEnabled "
                          ": boolean = true\nIPSubnet : string[] = {\"255.255.255.0\"}\n"
                          "DefaultIPGateway : string[] = {\"127.1.0.1\"}\n"
                          "DNSHostName : string\nDNSDomain : string\n") +
                  c.extra);
    const TWmiStepRun run = lab_.Run(WMI_Network, "WS1");
    EXPECT_EQ(run.Raised, "") << c.extra;
    EXPECT_EQ(run.Rec.IPAddressText, c.address) << c.extra;
    EXPECT_EQ(run.Rec.NetworkInfoIP, *c.address ? StrToIP(c.address) : 0u) << c.extra;
    // The subnet mask is stored even when no address is kept.
    EXPECT_EQ(run.Rec.NetworkSubnetMask, StrToIP("255.255.255.0")) << c.extra;
    EXPECT_EQ(run.Rec.NetworkInfoMAC, c.mac) << c.extra;
    // kNoMACAddress prints as all FF bytes.
    EXPECT_EQ(MACToStr(run.Rec.NetworkInfoMAC),
              c.mac == kNoMACAddress ? "FF:FF:FF:FF:FF:FF" : "00:1A:2B:3C:4D:5E");
  }
}

// The only adapter has no address, so the record stays default-constructed and "No Data" is logged
// at level 5.
TEST_F(WmiDeviceStepsTest, NetworkWithoutAnEnabledAdapterSaysNoData) {
  lab_.Host("WS1", HostHead("WS1") + "[Adapter.0]\ndescription = Off\nmac = 00:15:5D:00:00:02\n");
  const TWmiStepRun run = lab_.Run(WMI_Network, "WS1");
  EXPECT_EQ(run.Rec, TMachineInfoRec_QS2{});
  EXPECT_EQ(run.Lines,
            (std::vector<TLoggedLine>{Line("WMI_Network : Start", 7, "WMI_Network", "WS1"),
                                      Line("WMI_Network : No Data", 5, "WMI_Network", "WS1")}));
}

// A Caption given as an array cannot be read as text, so the step raises, and the same described
// text is logged at level 6 after Start.
TEST_F(WmiDeviceStepsTest, NetworkRaisesWhatItCannotRead) {
  lab_.Host("WS1", HostHead("WS1"),
            "[Win32_NetworkAdapterConfiguration]\nCaption : string[] = {\"A\"}\nIPEnabled : "
            "boolean = true\n");
  const TWmiStepRun run = lab_.Run(WMI_Network, "WS1");
  const std::string error = "EConvertError : Field 'Caption' cannot be read as text";
  EXPECT_EQ(run.Raised, error);
  EXPECT_EQ(run.Lines,
            (std::vector<TLoggedLine>{Line("WMI_Network : Start", 7, "WMI_Network", "WS1"),
                                      Line(error, 6, "WMI_Network", "WS1")}));
}

// ---- WMI_Processor

std::string Processors(const std::vector<int>& mhz) {
  std::string text;
  // Processor i gets a name, an identifier ending in i, a fixed vendor and the clock speed mhz[i].
  for (std::size_t i = 0; i < mhz.size(); ++i) {
    const std::string n = std::to_string(i);
    text += "[Processor." + n + "]\nname = Intel(R) Xeon(R) CPU " + n +
            "\nvendor = GenuineIntel\nidentifier = x86 Family 6 Model 15 Stepping " + n +
            "\nmhz = " + std::to_string(mhz[i]) + "\n";
  }
  return text;
}

// The expected speeds pair 2394 with 2400, 1995 and 2014 with 2000, and 2015 with 2025.
TEST_F(WmiDeviceStepsTest, ProcessorsInOrderWithRoundedClockSpeeds) {
  const std::vector<int> mhz = {2394, 1995, 2014, 2015};
  const std::vector<int> rounded = {2400, 2000, 2000, 2025};
  lab_.Host("WS1", HostHead("WS1") + Processors(mhz));
  TMachineInfoRec_QS2 start;
  // Nine entries in the start record, so the test shows the list is replaced by the four read, not
  // added to.
  start.CPUs.resize(9);
  const TWmiStepRun run = lab_.Run(WMI_Processor, "WS1", start);
  ASSERT_EQ(run.Rec.CPUs.size(), mhz.size());
  for (std::size_t i = 0; i < mhz.size(); ++i) {
    const std::string n = std::to_string(i);
    // Fields in order: rounded MHz, identifier, vendor, name, and 0 for the last.
    const TCPUInfoRec_QS2 expected{rounded[i], "x86 Family 6 Model 15 Stepping " + n,
                                   "GenuineIntel", "Intel(R) Xeon(R) CPU " + n, 0};
    EXPECT_EQ(run.Rec.CPUs[i], expected) << i;
  }
  EXPECT_TRUE(run.Rec.IsOnline);
  EXPECT_EQ(run.Lines,
            (std::vector<TLoggedLine>{Line("WMI_Processor : Start", 7, "WMI_Processor", "WS1")}));
}

// All 64 instances are kept, in order, so the last one is index 63 with its speed rounded from
// 2394 to 2400.
TEST_F(WmiDeviceStepsTest, SixtyFourProcessors) {
  lab_.Host("WS1", HostHead("WS1") + Processors(std::vector<int>(64, 2394)));
  const TWmiStepRun run = lab_.Run(WMI_Processor, "WS1");
  ASSERT_EQ(run.Rec.CPUs.size(), 64u);
  EXPECT_EQ(run.Rec.CPUs[63].ProcessorNameString, "Intel(R) Xeon(R) CPU 63");
  EXPECT_EQ(run.Rec.CPUs[63].MHz, 2400);
}

// An unreadable MaxClockSpeed is logged at level 6 and not raised, and IsOnline stays false.
TEST_F(WmiDeviceStepsTest, ProcessorErrorsAndNoDataAreReportedNotRaised) {
  lab_.Host("WS1", HostHead("WS1") + Processors({2394}),
            "[Win32_Processor]\nDeviceID : string = CPU0\nMaxClockSpeed : string = fast\n");
  TWmiStepRun run = lab_.Run(WMI_Processor, "WS1");
  const std::string error = "EConvertError : Field 'MaxClockSpeed' cannot be read as an integer";
  EXPECT_EQ(run.Raised, "");
  EXPECT_FALSE(run.Rec.IsOnline);
  EXPECT_EQ(run.Lines,
            (std::vector<TLoggedLine>{Line("WMI_Processor : Start", 7, "WMI_Processor", "WS1"),
                                      Line(error, 6, "WMI_Processor", "WS1")}));

  // The same host with no processors at all.
  lab_.Host("WS1", HostHead("WS1"));
  TMachineInfoRec_QS2 start;
  start.CPUs.resize(2);
  run = lab_.Run(WMI_Processor, "WS1", start);
  // The start record's two CPUs are cleared: the whole record comes back default.
  EXPECT_EQ(run.Rec, TMachineInfoRec_QS2{});
  EXPECT_EQ(run.Lines,
            (std::vector<TLoggedLine>{Line("WMI_Processor : Start", 7, "WMI_Processor", "WS1"),
                                      Line("WMI_Processor : No Data", 5, "WMI_Processor", "WS1")}));
}

// ---- WMI_LogicalDisk

TEST_F(WmiDeviceStepsTest, LogicalDisksAreTheFixedDrives) {
  // Only drives with sizes and no type line are kept; D: (nomedia) and E: (removable) are left
  // out.
  lab_.Host("WS1", HostHead("WS1") +
                       "[Disk.0]\nletter = C:\nsize_mb = 76308\nfree_mb = 30112\n"
                       "[Disk.1]\nletter = D:\ntype = nomedia\n"
                       "[Disk.2]\nletter = E:\ntype = removable\nsize_mb = 100\nfree_mb = 1\n"
                       "[Disk.3]\nletter = F:\nsize_mb = 10240\nfree_mb = 5120\n"
                       "[Disk.4]\nletter = G:\nsize_mb = 400\nfree_mb = 2\n"
                       "[Disk.5]\nletter = H:\nsize_mb = 400\nfree_mb = 6\n");
  TMachineInfoRec_QS2 start;
  // Seven start entries are replaced by the four fixed drives.
  start.Drives.resize(7);
  const TWmiStepRun run = lab_.Run(WMI_LogicalDisk, "WS1", start);
  // Fields: an empty text, letter, free, percent free, size, false, 0. For C: 30112 * 100 / 76308
  // is about 39.46, giving 39.
  const std::vector<TDriveInfoRec_QS2> expected = {
      {"", "C:", 30112, 39, 76308, false, 0},
      {"", "F:", 5120, 50, 10240, false, 0},
      {"", "G:", 2, 0, 400, false, 0},  // 0.5 rounds to the even 0
      {"", "H:", 6, 2, 400, false, 0},  // 1.5 rounds to the even 2
  };
  EXPECT_EQ(run.Rec.Drives, expected);
  EXPECT_TRUE(run.Rec.IsOnline);
  EXPECT_EQ(
      run.Lines,
      (std::vector<TLoggedLine>{Line("WMI_LogicalDisk : Start", 7, "WMI_LogicalDisk", "WS1")}));
}

// Each case spoils one size property of D: (zero, null, one byte, non-integer, an array, or free
// space far beyond the size); D: then reads as zeros while C: keeps its values, and nothing is
// raised.
TEST_F(WmiDeviceStepsTest, LogicalDiskSizesThatCannotBeUsedGiveZeros) {
  struct TCase {
    const char* overrides;
  } cases[] = {
      {"Size : uint64 = 0\n"},
      {"Size : uint64\n"},
      {"Size : uint64 = 1\n"},
      {"FreeSpace : string = lots\n"},
      {"Size : string[] = {\"1\"}\n"},
      {"FreeSpace : uint64 = 9223372036854775807\nSize : uint64 = 2097152\n"},
  };
  for (const TCase& c : cases) {
    // The third argument gives D:'s Win32_LogicalDisk section with the case's property lines.
    lab_.Host("WS1",
              HostHead("WS1") +
                  "[Disk.0]\nletter = C:\nsize_mb = 1000\nfree_mb = 500\n"
                  "[Disk.1]\nletter = D:\nsize_mb = 1000\nfree_mb = 250\n",
              std::string("[Win32_LogicalDisk]\nDeviceID : string = D:\n") + c.overrides);
    const TWmiStepRun run = lab_.Run(WMI_LogicalDisk, "WS1");
    const std::vector<TDriveInfoRec_QS2> expected = {{"", "C:", 500, 50, 1000, false, 0},
                                                     {"", "D:", 0, 0, 0, false, 0}};
    EXPECT_EQ(run.Rec.Drives, expected) << c.overrides;
    EXPECT_TRUE(run.Rec.IsOnline) << c.overrides;
    EXPECT_EQ(run.Raised, "") << c.overrides;
  }
}

// 26 letter drives plus AA: and AB: make 28 instances; all 28 get an entry but only the first 27
// are filled in. AA:'s 1048576000 bytes show as 1000 with 0 free and 0 percent; AB: stays default.
TEST_F(WmiDeviceStepsTest, OnlyTheFirst27DrivesGetTheirDetails) {
  std::string disks;
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    disks += std::string("[Disk.") + std::to_string(letter - 'A') + "]\nletter = " + letter +
             ":\nsize_mb = 1000\nfree_mb = 100\n";
  }
  std::string extra;
  for (const char* device : {"AA:", "AB:"}) {
    extra += std::string("[Win32_LogicalDisk]\nDeviceID : string = ") + device +
             "\nCaption : string = " + device +
             "\nDriveType : uint32 = 3\nSize : uint64 = 1048576000\nFreeSpace : uint64 = 0\n";
  }
  lab_.Host("WS1", HostHead("WS1") + disks, extra);
  const TWmiStepRun run = lab_.Run(WMI_LogicalDisk, "WS1");
  ASSERT_EQ(run.Rec.Drives.size(), 28u);
  EXPECT_EQ(run.Rec.Drives[0], (TDriveInfoRec_QS2{"", "A:", 100, 10, 1000, false, 0}));
  EXPECT_EQ(run.Rec.Drives[25], (TDriveInfoRec_QS2{"", "Z:", 100, 10, 1000, false, 0}));
  EXPECT_EQ(run.Rec.Drives[26], (TDriveInfoRec_QS2{"", "AA:", 0, 0, 1000, false, 0}));
  EXPECT_EQ(run.Rec.Drives[27], TDriveInfoRec_QS2{});
  EXPECT_TRUE(run.Rec.IsOnline);
}

// A single nomedia drive leaves no fixed drive, so the start entry is cleared and "No Data" is
// logged at level 5.
TEST_F(WmiDeviceStepsTest, LogicalDiskWithoutFixedDrivesSaysNoData) {
  lab_.Host("WS1", HostHead("WS1") + "[Disk.0]\nletter = A:\ntype = nomedia\n");
  TMachineInfoRec_QS2 start;
  start.Drives.resize(1);
  const TWmiStepRun run = lab_.Run(WMI_LogicalDisk, "WS1", start);
  EXPECT_EQ(run.Rec, TMachineInfoRec_QS2{});
  EXPECT_EQ(run.Lines, (std::vector<TLoggedLine>{
                           Line("WMI_LogicalDisk : Start", 7, "WMI_LogicalDisk", "WS1"),
                           Line("WMI_LogicalDisk : No Data", 5, "WMI_LogicalDisk", "WS1")}));
}

// ---- WMI_Services

std::string Service(const std::string& name, const std::string& state) {
  // A host section for one service in the given state.
  return "[Service." + name + "]\nstate = " + state + "\n";
}

// A start record with every server and cluster flag set and sv101Type 0x0001900B, so each test
// sees which fields the step clears and which it keeps.
TMachineInfoRec_QS2 ServiceStart() {
  TMachineInfoRec_QS2 rec;
  rec.sv101Type = 0x0001900B;
  rec.IsWinsServer = true;
  rec.IsDNSServer = true;
  rec.IsDHCPServer = true;
  rec.CluIsCluster = true;
  rec.CluIsVirtual = true;
  rec.CluClusterName = "OLDCLUSTER";
  return rec;
}

// From the cases: a service counts only when running, and names match in any case ("dns" counts);
// DNSCache does not count as DNS; a running TermService ORs 0x2000000 into sv101Type.
TEST_F(WmiDeviceStepsTest, RunningServicesSetTheServerFlags) {
  struct TCase {
    const char* name;
    std::string services;
    bool dns, dhcp, wins, terminal;
  } cases[] = {
      {"lower-case dns", Service("dns", "running") + Service("DNSCache", "running"), true, false,
       false, false},
      {"DNSCache alone", Service("DNSCache", "running"), false, false, false, false},
      {"all of them",
       Service("DNS", "running") + Service("DHCPServer", "running") + Service("WINS", "running") +
           Service("TermService", "running"),
       true, true, true, true},
      {"stopped ones do not count",
       Service("DNS", "stopped") + Service("Wins", "paused") + Service("Spooler", "running") +
           Service("TermService", "stop_pending"),
       false, false, false, false},
  };
  for (const TCase& c : cases) {
    lab_.Host("WS1", HostHead("WS1", "0x0001900B") + c.services);
    const TWmiStepRun run = lab_.Run(WMI_Services, "WS1", ServiceStart());
    TMachineInfoRec_QS2 expected = ServiceStart();
    expected.IsDNSServer = c.dns;
    expected.IsDHCPServer = c.dhcp;
    expected.IsWinsServer = c.wins;
    if (c.terminal) expected.sv101Type |= 0x2000000;
    // With no cluster on the host, all three cluster fields are cleared.
    expected.CluIsCluster = false;
    expected.CluIsVirtual = false;
    expected.CluClusterName = "";
    expected.IsOnline = true;
    expected.LastOnline = run.Rec.LastOnline;
    EXPECT_GT(run.Rec.LastOnline, 0) << c.name;
    EXPECT_EQ(run.Rec, expected) << c.name;
    EXPECT_EQ(run.Lines,
              (std::vector<TLoggedLine>{Line("WMI_Services : Start", 7, "WMI_Services", "WS1")}))
        << c.name;
  }
}

// With a cluster on the host the start record's cluster fields are kept as they were, not read
// from the host, and DNS is still cleared.
TEST_F(WmiDeviceStepsTest, ARunningClusterServiceKeepsTheClusterFields) {
  lab_.Host("WS1", HostHead("WS1", "0x0001900B") + "[Cluster]\nname = CL1\nnodes = WS1\n");
  const TWmiStepRun run = lab_.Run(WMI_Services, "WS1", ServiceStart());
  EXPECT_TRUE(run.Rec.CluIsCluster);
  EXPECT_TRUE(run.Rec.CluIsVirtual);
  // The start's name, not the host's CL1.
  EXPECT_EQ(run.Rec.CluClusterName, "OLDCLUSTER");
  EXPECT_FALSE(run.Rec.IsDNSServer);
}

// Here "No Data" is logged at level 6, where the other steps use 5. Only CluIsCluster and the
// server flags are cleared; CluIsVirtual, the cluster name and sv101Type keep their start values,
// and IsOnline stays false.
TEST_F(WmiDeviceStepsTest, ServicesWithoutARunningServiceSayNoDataAtLevelSix) {
  lab_.Host("WS1", HostHead("WS1", "0x0001900B") + Service("DNS", "stopped"));
  const TWmiStepRun run = lab_.Run(WMI_Services, "WS1", ServiceStart());
  TMachineInfoRec_QS2 expected = ServiceStart();
  expected.IsDNSServer = expected.IsDHCPServer = expected.IsWinsServer = false;
  expected.CluIsCluster = false;  // the flags are cleared before the query
  EXPECT_EQ(run.Rec, expected);
  EXPECT_EQ(run.Lines,
            (std::vector<TLoggedLine>{Line("WMI_Services : Start", 7, "WMI_Services", "WS1"),
                                      Line("WMI_Services : No Data", 6, "WMI_Services", "WS1")}));
}

// The unreadable Name is logged at level 6, not raised, and IsOnline stays false.
TEST_F(WmiDeviceStepsTest, AServiceNameThatCannotBeReadIsReportedNotRaised) {
  // The odd instance comes first, as the columns take their types from the first row.
  lab_.Host("WS1", HostHead("WS1", "0x0001900B"),
            "[Win32_Service]\nName : uint32[] = {1}\nState : string = Running\n"
            "[Win32_Service]\nName : string = DNS\nState : string = Running\n");
  const TWmiStepRun run = lab_.Run(WMI_Services, "WS1", ServiceStart());
  EXPECT_EQ(run.Raised, "");
  EXPECT_FALSE(run.Rec.IsOnline);
  // Start plus the one error line; only its level and the EConvertError prefix are checked.
  ASSERT_EQ(run.Lines.size(), 2u);
  EXPECT_EQ(run.Lines[1].level, 6);
  EXPECT_TRUE(run.Lines[1].msg.starts_with("EConvertError : ")) << run.Lines[1].msg;
}

}  // namespace
}  // namespace quenlar
