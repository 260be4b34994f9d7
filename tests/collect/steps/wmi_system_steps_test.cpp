// The single-instance steps against lab hosts: operating system, computer system, product,
// enclosure and logged-on user.
#include <gtest/gtest.h>

#include "collect/steps/wmi_steps.h"
#include "util/date_time.h"
#include "wmi_step_lab.h"

namespace quenlar {
namespace {

// The facts of a workstation lab host. These values reappear as the expected record fields in the
// tests below, and its type 0x00011003 has 0x2 but no server bit beside it.
const std::string kWorkstation = HostHead("WS1", "0x00011003", "127.1.0.20") +
                                 "comment = Accounting desk\n"
                                 "[OS]\n"
                                 "caption = Microsoft Windows XP Professional\n"
                                 "version = 5.1.2600\n"
                                 "build_number = 2600\n"
                                 "build_type = Uniprocessor Free\n"
                                 "service_pack = Service Pack 3\n"
                                 "system_root = C:\\WINDOWS\n"
                                 "product_id = 76487-OEM-0011903-00102\n"
                                 "registered_owner = Authorized User\n"
                                 "registered_organization = Demo Industries\n"
                                 "install_date = 2008-03-14 10:22:05\n"
                                 "last_boot = 2011-05-02 08:01:44\n"
                                 "[Hardware]\n"
                                 "manufacturer = Dell Inc.\n"
                                 "model = Latitude D630\n"
                                 "serial = 7XK2P1J\n"
                                 "chassis = 9\n"
                                 "memory_mb = 2048\n"
                                 "[User]\n"
                                 "name = jdoe\n"
                                 "domain = DEMO\n";

// A record whose fields the steps must leave or clear as they should.
TMachineInfoRec_QS2 Prefilled() {
  TMachineInfoRec_QS2 rec;
  rec.ComputerName = "WS1";
  // Stale values that let tests see ComputerSystem and UserOnly clear LogonServer and the cluster
  // fields, and see the enclosure step overwrite ChassisType.
  rec.LogonServer = "OLD-DC";
  rec.CluIsCluster = true;
  rec.CluIsVirtual = true;
  rec.CluClusterName = "OLDCLUSTER";
  rec.ChassisType = 25;
  return rec;
}

// `run.Rec` once its clock-dependent field is checked and taken over.
TMachineInfoRec_QS2 OnlineRecord(const TWmiStepRun& run, TMachineInfoRec_QS2 expected) {
  EXPECT_TRUE(run.Rec.IsOnline);
  // LastOnline comes from the clock, so it is only checked against a lower bound and then copied
  // into the expectation, which lets the whole record be compared with equality.
  EXPECT_GT(run.Rec.LastOnline, EncodeDate(2020, 1, 1));
  expected.IsOnline = true;
  expected.LastOnline = run.Rec.LastOnline;
  return expected;
}

// A step that succeeds logs just its level-7 start line for WS1.
std::vector<TLoggedLine> StartOnly(const std::string& msg, const std::string& step) {
  return {Line(msg, 7, step, "WS1")};
}

class WmiSystemStepsTest : public ::testing::Test {
 protected:
  TWmiStepLab lab_;
};

// Starting from Prefilled makes sure fields outside the operating-system step come back unchanged.
// The [Host] comment line ends up in Comment.
TEST_F(WmiSystemStepsTest, OperatingSystemFillsTheHostsFacts) {
  lab_.Host("WS1", kWorkstation);
  const TWmiStepRun run = lab_.Run(WMI_OperatingSystem, "WS1", Prefilled());
  TMachineInfoRec_QS2 expected = Prefilled();
  expected.PlatformID = 500;
  expected.VersionMajor = 5;
  expected.VersionMinor = 1;
  expected.OSProductName = "Microsoft Windows XP Professional";
  expected.OSCurrentVersion = "5.1.2600";
  expected.OSCurrentType = "Uniprocessor Free";
  expected.OSCurrentBuildNumber = "2600";
  expected.OSSystemRoot = "C:\\WINDOWS";
  expected.OSProductID = "76487-OEM-0011903-00102";
  expected.OSRegisteredOwner = "Authorized User";
  expected.OSRegisteredOrganization = "Demo Industries";
  expected.OSServicePackVersion = "Service Pack 3";
  expected.OSInstallDate = EncodeDateTime(2008, 3, 14, 10, 22, 5, 0);
  expected.LastBootTime = EncodeDateTime(2011, 5, 2, 8, 1, 44, 0);
  expected.Comment = "Accounting desk";
  EXPECT_EQ(run.Rec, OnlineRecord(run, expected));
  EXPECT_EQ(run.Lines, StartOnly("WMI_OperatingSystem : Start", "WMI_OperatingSystem"));
  EXPECT_EQ(run.Raised, "");
}

// Each override replaces one property of the Win32_OperatingSystem instance, and the version goes
// through the same parser as in the helper test. "6" gives 0 and 0 with the empty-integer report.
// OS type 17 gives platform 400 while "6.0.6002" keeps 6 and 0. Type 1 gives platform 0 and keeps
// the facts' 5.1.
TEST_F(WmiSystemStepsTest, OperatingSystemVersionEdges) {
  struct TCase {
    const char* overrides;
    int platform, major, minor;
    const char* report;
  } cases[] = {
      {"Version : string = 6\n", 500, 0, 0, "EConvertError : '' is not a valid integer value"},
      {"Version : string = 6.0.6002\nOSType : uint16 = 17\n", 400, 6, 0, ""},
      {"Version : string = 4.0.950\nOSType : uint16 = 14\n", 300, 4, 0, ""},
      {"OSType : uint16 = 1\n", 0, 5, 1, ""},
      {"Version : string\n", 500, 0, 0, "Exception : VerInfoStr is a null string."},
      {"OSType : string = eighteen\n", 0, 0, 0, ""},
  };
  for (const TCase& c : cases) {
    lab_.Host("WS1", kWorkstation, std::string("[Win32_OperatingSystem]\n") + c.overrides);
    const TWmiStepRun run = lab_.Run(WMI_OperatingSystem, "WS1");
    if (std::string(c.overrides).starts_with("OSType : string")) {
      // An OSType that is no number ends the step: it must succeed, so it raises.
      EXPECT_EQ(run.Raised, "EConvertError : Field 'OSType' cannot be read as an integer");
      // A step that raises leaves the record offline.
      EXPECT_FALSE(run.Rec.IsOnline);
      continue;
    }
    EXPECT_EQ(run.Raised, "") << c.overrides;
    EXPECT_EQ(run.Rec.PlatformID, c.platform) << c.overrides;
    EXPECT_EQ(run.Rec.VersionMajor, c.major) << c.overrides;
    EXPECT_EQ(run.Rec.VersionMinor, c.minor) << c.overrides;
    EXPECT_TRUE(run.Rec.IsOnline) << c.overrides;
    std::vector<TLoggedLine> expected{
        Line("WMI_OperatingSystem : Start", 7, "WMI_OperatingSystem", "WS1")};
    // The parser's report is logged after the start line and carries the parser's own procedure
    // name, not the step's.
    if (*c.report) expected.push_back(Line(c.report, 6, "GetVersionInfofromString", "WS1"));
    EXPECT_EQ(run.Lines, expected) << c.overrides;
  }
}

// The operating-system, computer-system and user-only steps let a bad field escape. The product
// step logs the same level-6 error and returns normally. In every case the error is logged once
// after the start line, and the record stays offline with LastOnline 0.
TEST_F(WmiSystemStepsTest, StepsThatMustSucceedRaiseTheirErrorsOthersSwallowThem) {
  struct TCase {
    TWmiStep step;
    const char* name;
    const char* start;
    const char* overrides;
    const char* error;
    bool raises;
  } cases[] = {
      {WMI_OperatingSystem, "WMI_OperatingSystem", "WMI_OperatingSystem : Start",
       "[Win32_OperatingSystem]\nCaption : string[] = {\"a\"}\n",
       "EConvertError : Field 'Caption' cannot be read as text", true},
      {WMI_OperatingSystem, "WMI_OperatingSystem", "WMI_OperatingSystem : Start",
       "[Win32_OperatingSystem]\nInstallDate : string = yesterday\n",
       "TWmiException : Invaid date format: yesterday", true},
      {WMI_OperatingSystem, "WMI_OperatingSystem", "WMI_OperatingSystem : Start",
       "[-Win32_OperatingSystem]\n[Win32_OperatingSystem]\nName : string = bare\n",
       "EDatabaseError : Field 'Version' not found", true},
      {WMI_ComputerSystem, "WMI_ComputerSystem", "WMI_ComputerSystem Start",
       "[Win32_ComputerSystem]\nUserName : string[] = {\"DEMO\\\\jdoe\"}\n",
       "EConvertError : Field 'UserName' cannot be read as text", true},
      {WMI_UserOnly, "WMI_UserOnly", "TCollectionManager.WMI_UserOnly : Start",
       "[Win32_ComputerSystem]\nUserName : uint32[] = {1}\n",
       "EConvertError : Field 'UserName' cannot be read as text", true},
      {WMI_OSProduct, "WMI_OSProduct", "WMI_OSProduct : Start",
       "[Win32_ComputerSystemProduct]\nVendor : string[] = {\"Dell\"}\n",
       "EConvertError : Field 'Vendor' cannot be read as text", false},
  };
  for (const TCase& c : cases) {
    lab_.Host("WS1", kWorkstation, c.overrides);
    const TWmiStepRun run = lab_.Run(c.step, "WS1");
    EXPECT_EQ(run.Raised, c.raises ? c.error : "") << c.overrides;
    EXPECT_FALSE(run.Rec.IsOnline) << c.overrides;
    EXPECT_EQ(run.Rec.LastOnline, 0) << c.overrides;
    const std::vector<TLoggedLine> expected{Line(c.start, 7, c.name, "WS1"),
                                            Line(c.error, 6, c.name, "WS1")};
    EXPECT_EQ(run.Lines, expected) << c.overrides;
  }
}

// When the class instance is removed, each step logs its no-data line and returns without raising
// or changing the record. The product step logs it at level 6 and the others at 5. The enclosure
// and user-only steps word it as "WMIQuery : No Data".
TEST_F(WmiSystemStepsTest, EveryStepWithoutAnInstanceSaysNoData) {
  struct TCase {
    TWmiStep step;
    const char* name;
    const char* start;
    const char* removal;
    const char* noData;
    int level;
  } cases[] = {
      {WMI_OperatingSystem, "WMI_OperatingSystem", "WMI_OperatingSystem : Start",
       "[-Win32_OperatingSystem]\n", "WMI_OperatingSystem : No Data", 5},
      {WMI_ComputerSystem, "WMI_ComputerSystem", "WMI_ComputerSystem Start",
       "[-Win32_ComputerSystem]\n", "WMI_ComputerSystem : No Data", 5},
      {WMI_OSProduct, "WMI_OSProduct", "WMI_OSProduct : Start", "[-Win32_ComputerSystemProduct]\n",
       "WMI_OSProduct : No Data", 6},
      {WMI_SystemEnclosure, "WMI_SystemEnclosure", "TCollectionManager.WMI_SystemEnclosure : Start",
       "[-Win32_SystemEnclosure]\n", "WMIQuery : No Data", 5},
      {WMI_UserOnly, "WMI_UserOnly", "TCollectionManager.WMI_UserOnly : Start",
       "[-Win32_ComputerSystem]\n", "WMIQuery : No Data", 5},
  };
  for (const TCase& c : cases) {
    lab_.Host("WS1", kWorkstation, c.removal);
    const TWmiStepRun run = lab_.Run(c.step, "WS1", Prefilled());
    EXPECT_EQ(run.Raised, "") << c.name;
    EXPECT_EQ(run.Rec, Prefilled()) << c.name << ": the record keeps what it held";
    const std::vector<TLoggedLine> expected{Line(c.start, 7, c.name, "WS1"),
                                            Line(c.noData, c.level, c.name, "WS1")};
    EXPECT_EQ(run.Lines, expected) << c.name;
  }
}

// The type 0x00011003 has 0x2 and 0x1000 but none of 0x8000, 0x10 or 0x8, so by the role rule it
// is no server and the cluster fields are cleared. The jdoe/DEMO user makes IsLoggedOn true, and
// LogonServer is emptied.
TEST_F(WmiSystemStepsTest, ComputerSystemOfAWorkstationClearsTheClusterFields) {
  lab_.Host("WS1", kWorkstation);
  const TWmiStepRun run = lab_.Run(WMI_ComputerSystem, "WS1", Prefilled());
  TMachineInfoRec_QS2 expected = Prefilled();
  expected.sv101Type = 0x00011003;
  expected.UserName = "jdoe";
  expected.LogonDomain = "DEMO";
  expected.LogonServer = "";
  expected.IsLoggedOn = true;
  expected.MemTotalPhysicalMB = 2048;
  expected.CluIsCluster = false;
  expected.CluIsVirtual = false;
  expected.CluClusterName = "";
  EXPECT_EQ(run.Rec, OnlineRecord(run, expected));
  EXPECT_EQ(run.Lines, StartOnly("WMI_ComputerSystem Start", "WMI_ComputerSystem"));
}

TEST_F(WmiSystemStepsTest, ComputerSystemOfAServerKeepsTheClusterFields) {
  // The type 0x0001900B has 0x2 together with 0x8000 and 0x8, a server by the role rule, so the
  // cluster fields keep their prefilled values. With no [User] section, the user stays empty.
  lab_.Host("WS1", HostHead("WS1", "0x0001900B") + "[Hardware]\nmemory_mb = 4095\n");
  const TWmiStepRun run = lab_.Run(WMI_ComputerSystem, "WS1", Prefilled());
  TMachineInfoRec_QS2 expected = Prefilled();
  expected.sv101Type = 0x0001900B;
  expected.LogonServer = "";
  expected.MemTotalPhysicalMB = 4096;  // BytesToMB keeps megabytes even
  EXPECT_EQ(run.Rec, OnlineRecord(run, expected));
}

// Here sv101Type comes from a Roles override that replaces the host type. Only a string array is
// folded, case-sensitively, so the first case gives 0x2 | 0x8000 = 0x8002. A scalar, null, empty
// or integer array gives 0. Memory given as text, null or the largest uint64 reads as 0, while a
// real 1073741824 bytes gives 1024. User names split as in the helper test.
TEST_F(WmiSystemStepsTest, ComputerSystemPropertyFallbacks) {
  struct TCase {
    const char* overrides;
    std::uint32_t roles;
    std::int32_t memoryMB;
    const char* user;
    const char* domain;
  } cases[] = {
      {"Roles : string[] = {\"LM_Server\", \"Server_NT\", \"lm_workstation\", \"Bogus\", "
       "\"LM_Server\"}\n",
       0x8002, 2048, "jdoe", "DEMO"},
      {"Roles : string = LM_Server\n", 0, 2048, "jdoe", "DEMO"},
      {"Roles : string[]\n", 0, 2048, "jdoe", "DEMO"},
      {"Roles : string[] = {}\n", 0, 2048, "jdoe", "DEMO"},
      {"Roles : uint16[] = {1, 2}\n", 0, 2048, "jdoe", "DEMO"},
      {"TotalPhysicalMemory : string = plenty\n", 0x11003, 0, "jdoe", "DEMO"},
      {"TotalPhysicalMemory : uint64\n", 0x11003, 0, "jdoe", "DEMO"},
      {"TotalPhysicalMemory : uint64 = 18446744073709551615\n", 0x11003, 0, "jdoe", "DEMO"},
      {"TotalPhysicalMemory : real64 = 1073741824\n", 0x11003, 1024, "jdoe", "DEMO"},
      {"UserName : string = \"   \"\n", 0x11003, 2048, "", ""},
      {"UserName : string\n", 0x11003, 2048, "", ""},
      {"UserName : string = nodomain\n", 0x11003, 2048, "nodomain", ""},
      {"UserName : string = \" DOM\\u \"\n", 0x11003, 2048, "u ", " DOM"},
      {"UserName : string = A\\B\\C\n", 0x11003, 2048, "B\\C", "A"},
  };
  for (const TCase& c : cases) {
    lab_.Host("WS1", kWorkstation, std::string("[Win32_ComputerSystem]\n") + c.overrides);
    const TWmiStepRun run = lab_.Run(WMI_ComputerSystem, "WS1");
    EXPECT_EQ(run.Raised, "") << c.overrides;
    EXPECT_EQ(run.Rec.sv101Type, c.roles) << c.overrides;
    EXPECT_EQ(run.Rec.MemTotalPhysicalMB, c.memoryMB) << c.overrides;
    EXPECT_EQ(run.Rec.UserName, c.user) << c.overrides;
    EXPECT_EQ(run.Rec.LogonDomain, c.domain) << c.overrides;
    // IsLoggedOn is expected exactly when the split user part is not empty.
    EXPECT_EQ(run.Rec.IsLoggedOn, *c.user != '\0') << c.overrides;
    EXPECT_TRUE(run.Rec.IsOnline) << c.overrides;
  }
}

// With no [User] facts, name and domain stay empty and IsLoggedOn false, yet the step still
// succeeds and marks the record online. LogonServer is cleared in every case.
TEST_F(WmiSystemStepsTest, UserOnlyReadsTheLoggedOnUserAlone) {
  struct TCase {
    const char* facts;
    const char* user;
    const char* domain;
  } cases[] = {
      {"[User]\nname = jdoe\ndomain = DEMO\n", "jdoe", "DEMO"},
      {"[User]\nname = admin\ndomain = WS1\n", "admin", "WS1"},
      {"", "", ""},
  };
  for (const TCase& c : cases) {
    lab_.Host("WS1", HostHead("WS1") + c.facts);
    const TWmiStepRun run = lab_.Run(WMI_UserOnly, "WS1", Prefilled());
    TMachineInfoRec_QS2 expected = Prefilled();
    expected.UserName = c.user;
    expected.LogonDomain = c.domain;
    expected.LogonServer = "";
    expected.IsLoggedOn = *c.user != '\0';
    EXPECT_EQ(run.Rec, OnlineRecord(run, expected)) << c.facts;
    EXPECT_EQ(run.Lines, StartOnly("TCollectionManager.WMI_UserOnly : Start", "WMI_UserOnly"));
  }
}

// Only the serial, model and manufacturer change; the rest of Prefilled must stay as it was.
TEST_F(WmiSystemStepsTest, OSProductFillsSerialModelAndManufacturer) {
  lab_.Host("WS1", kWorkstation);
  const TWmiStepRun run = lab_.Run(WMI_OSProduct, "WS1", Prefilled());
  TMachineInfoRec_QS2 expected = Prefilled();
  expected.SerialNumber = "7XK2P1J";
  expected.Model = "Latitude D630";
  expected.Manufacturer = "Dell Inc.";
  EXPECT_EQ(run.Rec, OnlineRecord(run, expected));
  EXPECT_EQ(run.Lines, StartOnly("WMI_OSProduct : Start", "WMI_OSProduct"));
}

TEST_F(WmiSystemStepsTest, OSProductTakesALongTextWhole) {
  const std::string huge(1024, 'M');  // the longest text a lab value holds
  lab_.Host("WS1", kWorkstation, "[Win32_ComputerSystemProduct]\nVendor : string = " + huge + "\n");
  const TWmiStepRun run = lab_.Run(WMI_OSProduct, "WS1");
  // The 1024-character Vendor must reach Manufacturer without being shortened.
  EXPECT_EQ(run.Rec.Manufacturer, huge);
}

// Facts give a comma list, while overrides set the ChassisTypes property itself. A scalar, a null,
// or an array holding non-numeric text stores the default 2. Numeric text counts as its number, -9
// is ignored beside 23, and a real 6.2 stores 7, the class that 6 folds to.
TEST_F(WmiSystemStepsTest, SystemEnclosureFoldsTheChassisTypes) {
  struct TCase {
    const char* chassis;  // the ChassisTypes override, or facts when it starts with "chassis"
    int stored;
  } cases[] = {
      {"chassis = 2, 10", 9},
      {"chassis = 3", 3},
      {"chassis = 17", 2},
      {"ChassisTypes : uint16[] = {}", 2},
      {"ChassisTypes : uint16[] = {10, 3}", 3},
      {"ChassisTypes : uint16[] = {3, 17}", 3},
      {"ChassisTypes : uint16[]", 2},
      {"ChassisTypes : uint16 = 3", 2},
      {"ChassisTypes : string[] = {\"3\"}", 3},
      {"ChassisTypes : string[] = {\"tower\", \"3\"}", 2},
      {"ChassisTypes : sint32[] = {-9, 23}", 23},
      {"ChassisTypes : real64[] = {6.2}", 7},
  };
  for (const TCase& c : cases) {
    const std::string text = c.chassis;
    if (text.starts_with("chassis")) {
      lab_.Host("WS1", HostHead("WS1") + "[Hardware]\n" + text + "\n");
    } else {
      lab_.Host("WS1", HostHead("WS1"), "[Win32_SystemEnclosure]\n" + text + "\n");
    }
    const TWmiStepRun run = lab_.Run(WMI_SystemEnclosure, "WS1", Prefilled());
    TMachineInfoRec_QS2 expected = Prefilled();
    expected.ChassisType = static_cast<std::uint8_t>(c.stored);
    EXPECT_EQ(run.Rec, OnlineRecord(run, expected)) << text;
    EXPECT_EQ(run.Lines,
              StartOnly("TCollectionManager.WMI_SystemEnclosure : Start", "WMI_SystemEnclosure"));
  }
}

}  // namespace
}  // namespace quenlar
