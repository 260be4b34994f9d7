// The network-management calls: which names reach this computer, the lab or nobody, and what
// this computer answers about itself.
#include "platform/netapi/net_server.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "fake_net_server.h"
#include "lab_route_doubles.h"
#include "platform/netapi/local_server.h"
#include "platform/registry/registry.h"
#include "platform/system/computer_name.h"
#include "platform/wmi/local_wmi.h"
#include "scoped_env.h"
#include "temp_dir.h"

namespace quenlar {
namespace {

// Type value the local computer is expected to report for itself. It is compared as a whole.
constexpr std::uint32_t kLocalServerType = 0x9003;

// Falls back to "localhost" when the computer name cannot be found.
std::string LocalName() {
  std::optional<std::string> name = GetLocalComputerName();
  return name.value_or("localhost");
}

std::vector<std::string> LocalNames() {
  // Every spelling expected to mean this computer: empty, ".", "localhost" padded with spaces and
  // leading backslashes in another case, and the computer name bare and with leading backslashes.
  return {"", ".", "localhost", "  \\\\LOCALHOST ", LocalName(), "\\\\" + LocalName()};
}

// The comment "lab <name>" marks a record as one that came from the lab.
TServerInfo101 ServerInfo(const std::string& name, std::uint32_t type) {
  TServerInfo101 info;
  info.name = name;
  info.versionMajor = 5;
  info.versionMinor = 2;
  info.type = type;
  info.comment = "lab " + name;
  return info;
}

std::vector<std::string> Names(const std::vector<TServerInfo101>& servers) {
  std::vector<std::string> names;
  for (const TServerInfo101& server : servers) names.push_back(server.name);
  return names;
}

// Machine root of its own, and a lab that also claims the local names (the local computer must
// still answer for itself).
class NetServerTest : public ::testing::Test {
 protected:
  TTempDir root_;
  TScopedEnv env_{"QUENLAR_MACHINE_ROOT", root_.Path().string()};
  std::shared_ptr<TFakeNetServer> lab_ = std::make_shared<TFakeNetServer>();
  // Declared after lab_ so that the lambda hands the route an already constructed backend.
  TScopedLabRoute route_{FakeRoster({"PC1", "pc2", "localhost", LocalName()}),
                         [this](TRouteBackends& route) { route.netServer = lab_; }};
  TFakeNetServer& Lab() { return *lab_; }
};

// ---------------------------------------------------------------- routing

TEST_F(NetServerTest, LabHostsAreAskedByTheirBareName) {
  Lab().Info = ServerInfo("PC1", 0x1003);
  Lab().Drives = {"C:", "E:"};
  struct TCase {
    std::string server;
    std::string bare;
  } cases[] = {{"PC1", "PC1"}, {"\\\\PC1", "PC1"}, {"  \\\\pc2 ", "pc2"}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.server);
    // Cleared for each case, so the expected list covers only this case's two calls.
    Lab().Calls.clear();
    TServerInfo101 info;
    ASSERT_EQ(NetServerGetInfo101(c.server, info), 0);
    EXPECT_EQ(info.name, "PC1");
    EXPECT_EQ(info.type, 0x1003u);
    EXPECT_EQ(info.comment, "lab PC1");
    // The "stale" entry shows that the output is replaced, not appended to.
    std::vector<std::string> drives{"stale"};
    ASSERT_EQ(NetServerDiskEnum(c.server, drives), 0);
    EXPECT_EQ(drives, (std::vector<std::string>{"C:", "E:"}));
    EXPECT_EQ(Lab().Calls,
              (std::vector<std::string>{"ServerGetInfo " + c.bare, "ServerDiskEnum " + c.bare}));
  }
}

TEST_F(NetServerTest, LabErrorsPassThrough) {
  Lab().InfoError = 5;
  Lab().DiskError = 53;
  TServerInfo101 info;
  EXPECT_EQ(NetServerGetInfo101("\\\\PC1", info), 5);
  std::vector<std::string> drives;
  EXPECT_EQ(NetServerDiskEnum("\\\\PC1", drives), 53);
}

TEST_F(NetServerTest, UnknownComputersAreUnreachable) {
  // "\\PC3" looks like the lab's names but is not in the roster.
  for (const char* server : {"NO-SUCH-HOST-4711", "\\\\NO-SUCH-HOST-4711", "\\\\PC3"}) {
    SCOPED_TRACE(server);
    // Filled in beforehand to show that an error clears the output record.
    TServerInfo101 info = ServerInfo("STALE", 1);
    EXPECT_EQ(NetServerGetInfo101(server, info), 53);
    EXPECT_EQ(info.name, "");
    std::vector<std::string> drives{"C:"};
    EXPECT_EQ(NetServerDiskEnum(server, drives), 53);
    EXPECT_TRUE(drives.empty());
  }
  // The lab is never called, so the roster is checked before the backend is reached.
  EXPECT_TRUE(Lab().Calls.empty());
}

TEST(NetServerWithoutLabTest, EveryOtherComputerIsUnreachable) {
  // The default table has no lab, so every name that is not local gets error 53.
  TScopedBackends noLab([](TBackendTable& table) { table = DefaultBackendTable(); });
  TServerInfo101 info;
  EXPECT_EQ(NetServerGetInfo101("\\\\PC1", info), 53);
  std::vector<std::string> drives;
  EXPECT_EQ(NetServerDiskEnum("PC1", drives), 53);
}

TEST_F(NetServerTest, LocalNamesAreAnsweredHere) {
  // The lab also claims "localhost" and the local name, yet each of these spellings must be
  // answered here without any lab call.
  for (const std::string& server : LocalNames()) {
    SCOPED_TRACE("[" + server + "]");
    TServerInfo101 info;
    ASSERT_EQ(NetServerGetInfo101(server, info), 0);
    EXPECT_EQ(info.name, NetBiosName(LocalName()));
    EXPECT_EQ(info.platformId, 500);
    EXPECT_EQ(info.type, kLocalServerType);
    std::vector<std::string> drives;
    ASSERT_EQ(NetServerDiskEnum(server, drives), 0);
    EXPECT_FALSE(drives.empty());
  }
  EXPECT_TRUE(Lab().Calls.empty());
}

// ---------------------------------------------------------------- this computer's answers

TEST(NetBiosNameTest, UpperCaseAndAtMostFifteenCharacters) {
  EXPECT_EQ(NetBiosName("vm"), "VM");
  // Upper-cased and cut to 15 characters: "inventory-server-01" has 19, so it becomes
  // "INVENTORY-SERVE".
  EXPECT_EQ(NetBiosName("inventory-server-01"), "INVENTORY-SERVE");
  EXPECT_EQ(NetBiosName("abcdefghijklmno"), "ABCDEFGHIJKLMNO");
  EXPECT_EQ(NetBiosName(""), "");
}

TEST_F(NetServerTest, LocalVersionIsTheRunningKernels) {
  std::ifstream in("/proc/sys/kernel/osrelease");
  std::string release;
  ASSERT_TRUE(std::getline(in, release));
  int major = -1;
  int minor = -1;
  // For a release such as "6.5.0-generic", sscanf yields major 6 and minor 5, which the local
  // answer must repeat.
  ASSERT_EQ(std::sscanf(release.c_str(), "%d.%d", &major, &minor), 2) << release;
  TServerInfo101 info;
  ASSERT_EQ(NetServerGetInfo101("", info), 0);
  EXPECT_EQ(info.versionMajor, major);
  EXPECT_EQ(info.versionMinor, minor);
  EXPECT_LE(info.name.size(), 15u);
  EXPECT_EQ(info.name.find_first_of("abcdefghijklmnopqrstuvwxyz"), std::string::npos);
}

TEST_F(NetServerTest, LocalCommentComesFromTheLocalRegistry) {
  TServerInfo101 info;
  ASSERT_EQ(NetServerGetInfo101(".", info), 0);
  // The same info is reused across calls, so each call must also set the comment back to empty.
  EXPECT_EQ(info.comment, "");  // no key at all

  TRegistry registry(TRootKey::LocalMachine);
  ASSERT_TRUE(registry.OpenKey(kServerParametersKey, true));
  registry.WriteInteger(kServerCommentValue, 7);
  ASSERT_EQ(NetServerGetInfo101(".", info), 0);
  // Only string values count as a comment. An integer under the same name gives an empty comment.
  EXPECT_EQ(info.comment, "");  // a number is no comment

  registry.WriteString(kServerCommentValue, "Inventory server, room 2");
  ASSERT_EQ(NetServerGetInfo101("localhost", info), 0);
  EXPECT_EQ(info.comment, "Inventory server, room 2");
  // An expand-string value is accepted as well.
  registry.WriteExpandString(kServerCommentValue, "Expanded");
  ASSERT_EQ(NetServerGetInfo101("", info), 0);
  EXPECT_EQ(info.comment, "Expanded");
}

TEST_F(NetServerTest, LocalDrivesAreTheLogicalDisksOfLocalWmi) {
  bool known = false;
  // The expected drives are the DeviceID values of the local WMI logical disks, in the same order.
  std::vector<TWmiObject> disks = LocalWmiClass("Win32_LogicalDisk", known);
  ASSERT_TRUE(known);
  std::vector<std::string> expected;
  for (const TWmiObject& disk : disks) {
    const TWmiProperty* id = disk.Find("DeviceID");
    ASSERT_NE(id, nullptr);
    expected.push_back(id->Value.Text);
  }
  ASSERT_FALSE(expected.empty());  // the root file system is always C:
  std::vector<std::string> drives;
  ASSERT_EQ(NetServerDiskEnum("", drives), 0);
  EXPECT_EQ(drives, expected);
  EXPECT_EQ(drives.front(), "C:");
}

// ---------------------------------------------------------------- browse lists

TEST(NetServerEnumWithoutLabTest, NoBrowseListExists) {
  TScopedBackends noLab([](TBackendTable& table) { table = DefaultBackendTable(); });
  std::vector<TServerInfo101> servers{ServerInfo("STALE", 1)};
  // Without a lab there is no browse list: error 6118 and an emptied list, whether or not a domain
  // is named.
  EXPECT_EQ(NetServerEnum101("DEMO", server_type::kAll, servers), 6118);
  EXPECT_TRUE(servers.empty());
  EXPECT_EQ(NetServerEnum101("", server_type::kAll, servers), 6118);
}

TEST_F(NetServerTest, EnumAsksTheLabWithTheTrimmedDomain) {
  struct TCase {
    std::string domain;
    std::uint32_t mask;
    std::string call;
  } cases[] = {{"DEMO", server_type::kAll, "ServerEnum [DEMO] 4294967295"},
               {"  demo\t", server_type::kServer, "ServerEnum [demo] 2"},
               {"", server_type::kDomainController, "ServerEnum [] 8"},
               {"   ", server_type::kWorkstation, "ServerEnum [] 1"}};
  for (const TCase& c : cases) {
    SCOPED_TRACE("[" + c.domain + "]");
    Lab().Calls.clear();
    std::vector<TServerInfo101> servers;
    EXPECT_EQ(NetServerEnum101(c.domain, c.mask, servers), 0);
    EXPECT_EQ(Lab().Calls, std::vector<std::string>{c.call});
  }
}

TEST_F(NetServerTest, EnumIsSortedByNameWithoutCase) {
  // The sort compares characters without case, not numbers, so "pc10" comes before "Pc2" because
  // '1' is less than '2'.
  Lab().Servers = {ServerInfo("pc3", 3), ServerInfo("PC1", 1), ServerInfo("Pc2", 2),
                   ServerInfo("ALPHA", 4), ServerInfo("pc10", 5)};
  std::vector<TServerInfo101> servers;
  ASSERT_EQ(NetServerEnum101("DEMO", server_type::kAll, servers), 0);
  EXPECT_EQ(Names(servers), (std::vector<std::string>{"ALPHA", "PC1", "pc10", "Pc2", "pc3"}));
  // Whole records move with their names.
  EXPECT_EQ(servers[0].type, 4u);
  EXPECT_EQ(servers[4].comment, "lab pc3");
}

TEST_F(NetServerTest, EnumErrorsOfTheLabPassThrough) {
  Lab().EnumError = 6118;
  std::vector<TServerInfo101> servers;
  // The lab's error comes back unchanged and the list stays empty.
  EXPECT_EQ(NetServerEnum101("NOWHERE", server_type::kAll, servers), 6118);
  EXPECT_TRUE(servers.empty());
}

}  // namespace
}  // namespace quenlar
