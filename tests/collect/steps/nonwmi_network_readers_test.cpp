// Name resolution, service states, TCP/IP settings and the NetBIOS user of lab hosts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "collect/steps/nonwmi_steps.h"
#include "nonwmi_test_lab.h"

namespace quenlar {
namespace {

// On success the address text is stored and the result is true; an unknown name returns false and
// stores "Not Resolved" in the same string.
TEST(NonWmiResolveHostAddress, GivesTheAddressOrTheErrorText) {
  TNonWmiLab lab;
  lab.Start();
  std::string text;
  EXPECT_TRUE(ResolveHostAddress("XPWS", text));
  EXPECT_EQ(text, "127.1.0.4");
  EXPECT_TRUE(ResolveHostAddress("GONE", text));  // an offline host's name stays registered
  EXPECT_EQ(text, "127.1.0.11");
  EXPECT_FALSE(ResolveHostAddress("NOSUCHHOST", text));
  EXPECT_EQ(text, "Not Resolved");
}

struct TServiceCase {
  const char* host;
  const char* service;
  bool running;
};

// A paused service (W2KSRV's DNS), a denied service manager (SVCDENY) and an offline host (GONE)
// all give false rather than raising.
const TServiceCase kServiceCases[] = {
    {"NT4SRV", "DNS", true},        {"NT4SRV", "wins", true},    {"W2KSRV", "DNS", false},
    {"W2KSRV", "DHCPServer", true}, {"XPWS", "DNS", false},      {"SVCDENY", "DNS", false},
    {"GONE", "DNS", false},         {"W2K3N1", "ClusSvc", true},
};

class NonWmiServiceTest : public ::testing::TestWithParam<TServiceCase> {};

TEST_P(NonWmiServiceTest, IsRunningOnlyWhenTheManagerSaysSo) {
  TNonWmiLab lab;
  lab.Start();
  EXPECT_EQ(IsServiceRunning(GetParam().host, GetParam().service), GetParam().running);
}

INSTANTIATE_TEST_SUITE_P(LabHosts, NonWmiServiceTest, ::testing::ValuesIn(kServiceCases),
                         [](const auto& param) {
                           return std::string(param.param.host) + "_" + param.param.service;
                         });

// The registry error's text is wrapped inside an ENetInfoError that says the TCP/IP read failed.
TEST(NonWmiTcpipInfo, AValueOfTheWrongTypeFailsTheRead) {
  TNonWmiLab lab;
  lab.Write("hosts/XPWS.d/tcpip.reg",
            "Windows Registry Editor Version 5.00\n\n"
            "[HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Services\\Tcpip\\Parameters]\n"
            "\"Domain\"=dword:00000001\n");
  lab.Write("hosts/XPWS.ini", NonWmiHostFile("XPWS") + "\n[Overrides]\nreg = tcpip.reg\n");
  lab.Start();
  try {
    GetTcpipInfo("XPWS");
    FAIL() << "the read completed";
  } catch (const ENetInfoError& error) {
    EXPECT_EQ(error.Describe(),
              "ENetInfoError : Could not get TCPIP info from the registry : Invalid data type for "
              "'Domain'");
  }
}

// The .reg line "[-…]" deletes the whole Tcpip key. The image path and host name then read as
// empty, while the address and MAC are still filled, so they don't come from that key.
TEST(NonWmiTcpipInfo, MissingKeysLeaveTheirValuesEmpty) {
  TNonWmiLab lab;
  lab.Write("hosts/XPWS.d/tcpip.reg",
            "Windows Registry Editor Version 5.00\n\n"
            "[-HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Services\\Tcpip]\n");
  lab.Write("hosts/XPWS.ini", NonWmiHostFile("XPWS") + "\n[Overrides]\nreg = tcpip.reg\n");
  lab.Start();
  const TTcpipRec info = GetTcpipInfo("XPWS");
  EXPECT_EQ(info.ImagePath, "");
  EXPECT_EQ(info.HostName, "");
  EXPECT_EQ(info.IPAddress, "127.1.0.4");
  EXPECT_EQ(info.MAC, 0x00155DFA8CED);
}

// The catch checks the message, the network error wording alone, and rethrows so that EXPECT_THROW
// still sees the ENetInfoError type.
TEST(NonWmiTcpipInfo, AnUnresolvableOrUnreachableComputerRaises) {
  TNonWmiLab lab;
  lab.Start();
  EXPECT_THROW(
      {
        try {
          GetTcpipInfo("GONE");
        } catch (const ENetInfoError& error) {
          EXPECT_EQ(error.Message(), "The network path was not found.");
          throw;
        }
      },
      ENetInfoError);
}

// A user registered under the computer's own name is the computer's messenger name.
TEST(NonWmiNbtstatUser, TheComputersOwnNameIsNoUser) {
  TNonWmiLab lab;
  lab.Write("hosts/W98C.ini",
            "[Host]\nname = W98C\ndomain = DEMO\naddress = 127.1.0.42\n\n"
            "[Server]\nplatform_id = 400\nversion_major = 4\nversion_minor = 10\ntype = 0x3\n\n"
            "[User]\nname = w98c\ndomain = W98C\n");
  lab.Start();
  EXPECT_EQ(GetNbtstatUserName("W98C"), "");
  EXPECT_EQ(GetNbtstatUserName("w98c"), "");
  EXPECT_EQ(GetNbtstatUserName("W98A"), "ALICE");
  EXPECT_EQ(GetNbtstatUserName("W98B"), "");
  EXPECT_EQ(GetNbtstatUserName("GONE"), "");  // no table
  const TLogonInfoRec logon = GetLogonInfo("W98C", false);
  EXPECT_FALSE(logon.LoggedOn);
}

}  // namespace
}  // namespace quenlar
