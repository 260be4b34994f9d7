// The conversions the WMI steps share: version text, user name, role names, chassis classes.
#include <gtest/gtest.h>

#include "collect/steps/wmi_chassis_fold.h"
#include "collect/steps/wmi_role_bits.h"
#include "collect/steps/wmi_user_name.h"
#include "collect/steps/wmi_version_info.h"
#include "log_recorder.h"

namespace quenlar {
namespace {

// Each case uses a fresh recorder and record, checks the four numbers, and expects either no log
// line or exactly one level-6 line carrying the parser's procedure name and the target computer.
TEST(WmiVersionInfoTest, PlatformAndNumbersFromOSTypeAndVersionText) {
  const std::string proc = "TCollectionManager.GetVersionInfofromString";
  // The platform comes from OS type alone: 18 gives 500, 16 and 17 give 400, 14 and 15 give 300,
  // and 1 gives 0. Parsing stops at the first bad part and keeps what it read before it. "5.1" has
  // no dot after the 1, so the minor text is empty and only major 5 stays. "6.1.7601 SP1" keeps 6
  // and 1 but leaves build 0. A number too big for an int fails like non-numeric text.
  struct TCase {
    const char* version;
    int osType;
    int platform, major, minor, build;
    const char* report;  // level 6, empty for none
  } cases[] = {
      {"5.1.2600", 18, 500, 5, 1, 2600, ""},
      {"6.1.7601", 18, 500, 6, 1, 7601, ""},
      {"4.10.2222", 17, 400, 4, 10, 2222, ""},
      {"4.0.950", 16, 400, 4, 0, 950, ""},
      {"3.0.1", 14, 300, 3, 0, 1, ""},
      {"3.0.1", 15, 300, 3, 0, 1, ""},
      {"5.0.2195", 1, 0, 5, 0, 2195, ""},
      {"6", 18, 500, 0, 0, 0, "EConvertError : '' is not a valid integer value"},
      {"5.1", 18, 500, 5, 0, 0, "EConvertError : '' is not a valid integer value"},
      {"", 18, 500, 0, 0, 0, "Exception : VerInfoStr is a null string."},
      {"x.1.2", 17, 400, 0, 0, 0, "EConvertError : 'x' is not a valid integer value"},
      {"6.1.7601 SP1", 18, 500, 6, 1, 0, "EConvertError : '7601 SP1' is not a valid integer value"},
      {"99999999999.1.1", 18, 500, 0, 0, 0,
       "EConvertError : '99999999999' is not a valid integer value"},
  };
  for (const TCase& c : cases) {
    TLogRecorder recorder;
    TMachineInfoRec_QS2 rec;
    TCollectionTarget target{"PC1", rec, recorder.Log()};
    const TWmiVersionInfo info = GetVersionInfofromString(c.version, c.osType, target);
    EXPECT_EQ(info.PlatformID, c.platform) << c.version;
    EXPECT_EQ(info.Major, c.major) << c.version;
    EXPECT_EQ(info.Minor, c.minor) << c.version;
    EXPECT_EQ(info.Build, c.build) << c.version;
    std::vector<TLoggedLine> expected;
    // An empty report means this case expects the log to stay empty.
    if (*c.report) expected.push_back({c.report, 6, proc, "PC1"});
    EXPECT_EQ(recorder.Lines(), expected) << c.version;
  }
}

TEST(WmiUserNameTest, DomainBeforeTheFirstBackslashUserAfterIt) {
  struct TCase {
    const char* text;
    const char* user;
    const char* domain;
  } cases[] = {
      {"DOMAIN\\name", "name", "DOMAIN"},
      {"name", "name", ""},
      {"", "", ""},
      {"   ", "", ""},
      {"A\\B\\C", "B\\C", "A"},
      {" DOM\\u ", "u ", " DOM"},
      {"\\name", "name", ""},
      {"DOM\\", "", "DOM"},
  };
  for (const TCase& c : cases) {
    const TSplitUserName split = SplitUserName(c.text);
    EXPECT_EQ(split.User, c.user) << c.text;
    EXPECT_EQ(split.Domain, c.domain) << c.text;
  }
}

// Names match case-sensitively, so "lm_server" gets 0, and unknown or empty names give 0 without
// failing.
TEST(WmiRoleBitsTest, EveryRoleNameHasItsBitAndOtherNamesNone) {
  struct TCase {
    const char* name;
    std::uint32_t bit;
  } cases[] = {
      {"LM_Workstation", 0x1},
      {"LM_Server", 0x2},
      {"SQLServer", 0x4},
      {"Primary_Domain_Controller", 0x8},
      {"Backup_Domain_Controller", 0x10},
      {"Timesource", 0x20},
      {"Print", 0x200},
      {"DialIn", 0x400},
      {"NT", 0x1000},
      {"Server_NT", 0x8000},
      {"Potential_Browser", 0x10000},
      {"Backup_Browser", 0x20000},
      {"Master_Browser", 0x40000},
      {"lm_server", 0},
      {"TermService", 0},
      {"Domain_Master", 0},
      {"", 0},
  };
  for (const TCase& c : cases) EXPECT_EQ(RoleBitOf(c.name), c.bit) << c.name;
  // The bits are ORed together, so the repeated "LM_Server" counts once and "Bogus" adds nothing:
  // 0x2 | 0x8000 = 0x8002.
  EXPECT_EQ(RoleBitsOf({"LM_Server", "Server_NT", "LM_Server", "Bogus"}), 0x8002u);
}

// A server needs 0x2 together with one of 0x8000, 0x10 or 0x8. 0x1000 beside 0x2 is not enough,
// and without 0x2 nothing counts.
TEST(WmiRoleBitsTest, ServerNeedsLmServerAndAServerOperatingSystemBit) {
  struct TCase {
    std::uint32_t bits;
    bool server;
  } cases[] = {
      {0x2 | 0x1000, false}, {0x2 | 0x8000, true}, {0x2 | 0x10, true}, {0x2 | 0x8, true},
      {0x8000 | 0x8, false}, {0x2, false},         {0, false},         {0xFFFFFFFF, true},
  };
  for (const TCase& c : cases) EXPECT_EQ(IsServerRoleBits(c.bits), c.server) << c.bits;
}

// An empty list and any value without a class, such as -1, 65535 or 259, store 2. When several
// values are given, the last one that has a class decides, so {3, 10} gives 9 but {10, 3} gives 3,
// and {10, 17} still gives 9.
TEST(WmiChassisFoldTest, ReportedTypesFoldIntoTheKeptClasses) {
  struct TCase {
    std::vector<std::int64_t> reported;
    int stored;
  } cases[] = {
      {{}, 2},      {{2, 10}, 9}, {{3}, 3},   {{17}, 2},    {{4}, 3},   {{13}, 3}, {{24}, 3},
      {{5}, 23},    {{23}, 23},   {{6}, 7},   {{7}, 7},     {{8}, 9},   {{9}, 9},  {{14}, 9},
      {{15}, 9},    {{16}, 9},    {{11}, 11}, {{1}, 2},     {{12}, 2},  {{25}, 2}, {{10, 17}, 9},
      {{10, 3}, 3}, {{3, 10}, 9}, {{-1}, 2},  {{65535}, 2}, {{259}, 2},
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(FoldChassisTypes(c.reported), c.stored) << ::testing::PrintToString(c.reported);
  }
}

}  // namespace
}  // namespace quenlar
