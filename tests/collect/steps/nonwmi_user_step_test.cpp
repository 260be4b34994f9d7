// The non-WMI user step: server information and the logged-on user of lab hosts and of this
// computer.
#include <gtest/gtest.h>

#include <cctype>
#include <optional>
#include <string>
#include <vector>

#include "collect/steps/nonwmi_steps.h"
#include "log_recorder.h"
#include "nonwmi_test_lab.h"
#include "platform/system/computer_name.h"
#include "util/string_utils.h"

namespace quenlar {
namespace {

constexpr const char* kUserProc = "TCollectionManager.NonWMI_User";

struct TUserCase {
  const char* host;
  const char* computerName;
  int platform;
  bool loggedOn;
  const char* user;
  const char* domain;
  const char* logonServer;
};

const TUserCase kUserCases[] = {
    {"NT4SRV", "NT4SRV", 500, false, "", "", ""},
    {"W2KSRV", "W2KSRV", 500, true, "Administrator", "W2KSRV", "W2KSRV"},
    {"xpws", "XPWS", 500, true, "jdoe", "DEMO", "NT4SRV"},  // any letter case names the host
    {"\\\\WIN7", "WIN7", 500, true, "jdoe", "DEMO", "WIN7"},
    {"127.1.0.4", "XPWS", 500, true, "jdoe", "DEMO", "NT4SRV"},
    // Windows 9x: the user is the other messenger name of the NetBIOS name table.
    {"W98A", "W98A", 400, true, "ALICE", "", ""},
    {"W98B", "W98B", 400, false, "", "", ""},
    // The registry is refused: nobody is logged on, and the step still completes.
    {"REGDENY", "REGDENY", 500, false, "", "", ""},
};

class NonWmiUserStepTest : public ::testing::TestWithParam<TUserCase> {};

TEST_P(NonWmiUserStepTest, ReadsTheServerAndItsUser) {
  TNonWmiLab lab;
  lab.Start();
  TMachineInfoRec_QS2 rec;
  TLogRecorder log;
  TCollectionTarget target{GetParam().host, rec, log.Log()};
  NonWMI_User(target);
  EXPECT_EQ(rec.ComputerName, GetParam().computerName);
  EXPECT_EQ(rec.PlatformID, GetParam().platform);
  EXPECT_EQ(rec.IsLoggedOn, GetParam().loggedOn);
  EXPECT_EQ(rec.UserName, GetParam().user);
  EXPECT_EQ(rec.LogonDomain, GetParam().domain);
  EXPECT_EQ(rec.LogonServer, GetParam().logonServer);
  EXPECT_EQ(rec.LogonReserved, "");
  EXPECT_TRUE(rec.IsOnline);
  EXPECT_GT(rec.LastOnline, 0);
  EXPECT_EQ(rec.LastHWUpdate, 0);
  EXPECT_EQ(log.Lines(),
            (std::vector<TLoggedLine>{{"NonWMI_User : Start", 7, kUserProc, GetParam().host}}));
}

INSTANTIATE_TEST_SUITE_P(LabHosts, NonWmiUserStepTest, ::testing::ValuesIn(kUserCases),
                         [](const auto& param) {
                           std::string name = param.param.host;
                           for (char& c : name) {
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           }
                           return name;
                         });

TEST(NonWmiUserStep, AnOfflineHostFailsTheStep) {
  TNonWmiLab lab;
  lab.Start();
  TMachineInfoRec_QS2 rec;
  TLogRecorder log;
  TCollectionTarget target{"GONE", rec, log.Log()};
  try {
    NonWMI_User(target);
    FAIL() << "the step completed";
  } catch (const Exception& error) {
    EXPECT_EQ(error.Describe(), "Exception : ZWNetServerGetInfo : The network path was not found.");
  }
  EXPECT_EQ(log.Lines(), (std::vector<TLoggedLine>{
                             {"NonWMI_User : Start", 7, kUserProc, "GONE"},
                             {"Exception : ZWNetServerGetInfo : The network path was not found.", 6,
                              kUserProc, "GONE"}}));
  EXPECT_FALSE(rec.IsOnline);
  EXPECT_EQ(rec.LastOnline, 0);
}

// The profiles' classes keys have no environment; a profile whose name also mentions the
// default profile is still looked at, and the last profile with an environment wins.
TEST(NonWmiUserStep, TakesTheLogonServerOfTheLastProfileWithAnEnvironment) {
  TNonWmiLab lab;
  lab.Write("hosts/NT4SRV.d/profiles.reg",
            "Windows Registry Editor Version 5.00\n\n"
            "[HKEY_USERS\\S-1-5-21-9_Classes\\Volatile Environment]\n"
            "\"LOGONSERVER\"=\"\\\\\\\\CLASSES\"\n\n"
            "[HKEY_USERS\\Default_Classes\\Volatile Environment]\n"
            "\"LOGONSERVER\"=\"\\\\\\\\DEFAULTSRV\"\n");
  lab.Write("hosts/NT4SRV.ini", NonWmiHostFile("NT4SRV") + "\n[Overrides]\nreg = profiles.reg\n");
  lab.Start();
  const TLogonInfoRec logon = GetLogonInfo("NT4SRV", true);
  EXPECT_TRUE(logon.LoggedOn);
  EXPECT_EQ(logon.LogonServer, "DEFAULTSRV");
  EXPECT_EQ(logon.UserName, "");
}

TEST(NonWmiUserStep, AWrongTypeOfDefaultUserNameLeavesUserAndDomainEmpty) {
  TNonWmiLab lab;
  lab.Write("hosts/XPWS.d/winlogon.reg",
            "Windows Registry Editor Version 5.00\n\n"
            "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Winlogon]\n"
            "\"DefaultUserName\"=dword:00000007\n");
  lab.Write("hosts/XPWS.ini", NonWmiHostFile("XPWS") + "\n[Overrides]\nreg = winlogon.reg\n");
  lab.Start();
  const TLogonInfoRec logon = GetLogonInfo("XPWS", true);
  EXPECT_EQ(logon.UserName, "");
  EXPECT_EQ(logon.Domain, "");
  EXPECT_TRUE(logon.LoggedOn);
  EXPECT_EQ(logon.LogonServer, "NT4SRV");
}

// This computer answers from its own state: its name, an NT-family platform, nobody logged on
// in its (empty, temporary) registry.
TEST(NonWmiUserStep, ReadsThisComputer) {
  const std::optional<std::string> name = GetLocalComputerName();
  ASSERT_TRUE(name.has_value());
  TMachineInfoRec_QS2 rec;
  TCollectionTarget target{*name, rec, nullptr};
  NonWMI_User(target);
  EXPECT_TRUE(SameText(rec.ComputerName, name->substr(0, 15))) << rec.ComputerName;
  EXPECT_EQ(rec.PlatformID, 500);
  EXPECT_FALSE(rec.IsLoggedOn);
  EXPECT_TRUE(rec.IsOnline);
}

}  // namespace
}  // namespace quenlar
