// The operating-system reader: version values, the server-type rule and cluster nodes.
#include <gtest/gtest.h>

#include <string>

#include "collect/steps/nonwmi_steps.h"
#include "nonwmi_test_lab.h"

namespace quenlar {
namespace {

// Override must run before lab_.Start(), because the lab reads the files only after it starts.
class NonWmiOSInfoTest : public ::testing::Test {
 protected:
  // The registry text gets the .reg export header, is stored in the host's .d folder and is then
  // named from a rebuilt host file. The host file is the table entry plus an [Overrides] section.
  void Override(const std::string& host, const std::string& regText) {
    lab_.Write("hosts/" + host + ".d/os.reg", "Windows Registry Editor Version 5.00\n\n" + regText);
    // os.reg is given by its bare name, matching the file written just above into hosts/<host>.d.
    lab_.Write("hosts/" + host + ".ini", NonWmiHostFile(host) + "\n[Overrides]\nreg = os.reg\n");
  }
  TNonWmiLab lab_;
};

// This is the key header that the version tests put in front of their value lines.
constexpr const char* kCurrentVersionKey =
    "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion]\n";

// SystemRoot is stored as a dword instead of text. The values read before it keep the lab's facts,
// and SystemRoot and the values after it stay empty.
TEST_F(NonWmiOSInfoTest, AValueThatCannotBeReadEndsTheReading) {
  Override("XPWS", std::string(kCurrentVersionKey) + "\"SystemRoot\"=dword:00000001\n");
  lab_.Start();
  const TOSInfo info = GetOSInfo("XPWS");
  EXPECT_EQ(info.ProductName, "Microsoft Windows XP Professional");
  EXPECT_EQ(info.CurrentBuildNumber, "2600");
  EXPECT_EQ(info.SystemRoot, "");
  EXPECT_EQ(info.ProductID, "");
  EXPECT_EQ(info.CSDVersion, "");
  EXPECT_EQ(info.CurrentType, "Workstation");  // from the server bits all the same
}

// 1 << 20 is 1,048,576 characters; the name comes back whole, with no cut.
TEST_F(NonWmiOSInfoTest, KeepsAMegabyteProductName) {
  const std::string name(1 << 20, 'W');
  Override("XPWS", std::string(kCurrentVersionKey) + "\"ProductName\"=\"" + name + "\"\n");
  lab_.Start();
  EXPECT_EQ(GetOSInfo("XPWS").ProductName, name);
}

// The registry claims another product name and a workstation type, yet the version 4.0 decides
// both the name and the Server type.
TEST_F(NonWmiOSInfoTest, NT4ServerIsNamedByItsVersion) {
  Override("NT4SRV", std::string(kCurrentVersionKey) +
                         "\"ProductName\"=\"Something Else\"\n\"CurrentType\"=\"Workstation\"\n");
  lab_.Start();
  const TOSInfo info = GetOSInfo("NT4SRV");
  EXPECT_EQ(info.ProductName, "Windows NT 4.0");
  EXPECT_EQ(info.CurrentType, "Server");
}

// Nodes 1 and 2 come from the lab's cluster section, and nodes 3 to 40 come from the override.
// Reading stops at 32 nodes, so node 32 is the last one read. Index 2 is node 3, whose letter is
// 'A' + 3 % 26 = 'D'. Each 70-character name is cut to 64 characters.
TEST_F(NonWmiOSInfoTest, ReadsAtMost32ClusterNodesCutTo64Characters) {
  std::string nodes;
  for (int n = 3; n <= 40; ++n) {
    nodes += "[HKEY_LOCAL_MACHINE\\Cluster\\Nodes\\" + std::to_string(n) + "]\n\"NodeName\"=\"" +
             std::string(70, static_cast<char>('A' + n % 26)) + "\"\n\n";
  }
  Override("W2K3N1", nodes);
  lab_.Start();
  const TOSInfo info = GetOSInfo("W2K3N1");
  EXPECT_TRUE(info.IsCluster);
  EXPECT_FALSE(info.IsVirtual);  // node 1 is the host itself
  EXPECT_EQ(info.NodeCount, 32);
  EXPECT_EQ(info.NodeNames[0], "W2K3N1");
  EXPECT_EQ(info.NodeNames[2], std::string(64, 'D'));
  EXPECT_EQ(info.NodeNames[31].size(), 64u);
}

// The "[-" line deletes the key for node 1. Numbering stops at that gap, so no nodes are counted,
// although the cluster name is still read.
TEST_F(NonWmiOSInfoTest, NodeNumbersStopAtTheFirstGap) {
  Override("CLUVS1", "[-HKEY_LOCAL_MACHINE\\Cluster\\Nodes\\1]\n");
  lab_.Start();
  const TOSInfo info = GetOSInfo("CLUVS1");
  EXPECT_TRUE(info.IsCluster);
  EXPECT_TRUE(info.IsVirtual);
  EXPECT_EQ(info.ClusterName, "CLU1");
  EXPECT_EQ(info.NodeCount, 0);
}

// REGDENY's [Faults] refuses the registry. Describe gives the class name, " : " and the message.
TEST_F(NonWmiOSInfoTest, AnUnreachableRegistryRaises) {
  lab_.Start();
  try {
    GetOSInfo("REGDENY");
    FAIL() << "the read completed";
  } catch (const EOSInfoError& error) {
    EXPECT_EQ(error.Describe(), "EOSInfoError : Could not connect to the registry of \"REGDENY\"");
  }
}

// XPWS answers with its own name. GONE is offline, so the call raises an exception that carries
// the network error text.
TEST(NonWmiServerInfo, RaisesWithTheNetworkText) {
  TNonWmiLab lab;
  lab.Start();
  EXPECT_EQ(GetServerInfo("XPWS").name, "XPWS");
  try {
    GetServerInfo("GONE");
    FAIL() << "the read completed";
  } catch (const Exception& error) {
    EXPECT_EQ(error.Describe(),
              "Exception : NetServerGetInfo failed: The network path was not found.");
  }
}

}  // namespace
}  // namespace quenlar
