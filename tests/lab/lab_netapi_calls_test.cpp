// Server information, disk drives, browse lists and service states as the lab answers them.
#include <gtest/gtest.h>

#include <vector>

#include "lab_calls_fixture.h"
#include "platform/services/service_manager.h"

namespace quenlar {
namespace {

std::vector<std::string> Names(const std::vector<TServerInfo101>& servers) {
  std::vector<std::string> names;
  for (const TServerInfo101& server : servers) names.push_back(server.name);
  return names;
}

TEST(LabNetapiCalls, ServerInfoComesFromTheServerFacts) {
  TLabCallsLab lab;
  TServerInfo101 info;
  ASSERT_EQ(lab.Route().netServer->ServerGetInfo("\\\\pc3", info), 0);
  EXPECT_EQ(info.platformId, 500);
  EXPECT_EQ(info.name, "PC3");
  EXPECT_EQ(info.versionMajor, 5);
  EXPECT_EQ(info.versionMinor, 1);
  EXPECT_EQ(info.type, 0x1003u);
  EXPECT_EQ(info.comment, "Accounting");
  ASSERT_EQ(lab.Route().netServer->ServerGetInfo("127.1.0.2", info), 0);
  EXPECT_EQ(info.name, "PC1");
  EXPECT_EQ(info.versionMinor, 2);
  EXPECT_EQ(info.type, 0x19003u);
  EXPECT_EQ(info.comment, "Domain controller");
}

TEST(LabNetapiCalls, ServerCallsFailAsWindowsDoes) {
  TLabCallsLab lab;
  struct TCase {
    const char* server;
    int info, disks;
  };
  const TCase cases[] = {
      {"PC2", 53, 53},  // offline
      {"PC9", 53, 53},  // not a lab host
      {"127.1.0.9", 53, 53},
      {"PC4", 0, 5},  // the admin shares are denied: only the drive list fails
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.server);
    TServerInfo101 info;
    EXPECT_EQ(lab.Route().netServer->ServerGetInfo(c.server, info), c.info);
    std::vector<std::string> drives{"X:"};
    EXPECT_EQ(lab.Route().netServer->ServerDiskEnum(c.server, drives), c.disks);
  }
}

TEST(LabNetapiCalls, DiskEnumListsEveryDriveInDiskOrder) {
  TLabCallsLab lab;
  std::vector<std::string> drives{"stale"};
  ASSERT_EQ(lab.Route().netServer->ServerDiskEnum("PC3", drives), 0);
  EXPECT_EQ(drives, (std::vector<std::string>{"A:", "C:", "D:"}));
  ASSERT_EQ(lab.Route().netServer->ServerDiskEnum("PC1", drives), 0);
  EXPECT_TRUE(drives.empty());
}

TEST(LabNetapiCalls, BrowseListsHoldTheOnlineMembersOfTheRequestedTypes) {
  TLabCallsLab lab;
  struct TCase {
    const char* domain;
    std::uint32_t mask;
    int result;
    std::vector<std::string> names;
  };
  const TCase cases[] = {
      {"DEMO", server_type::kAll, 0, {"PC1", "PC3", "PC4"}},  // PC2 is offline
      {"demo", 0x10000, 0, {"PC1"}},                          // potential browsers
      {"DEMO", server_type::kServerNt, 0, {"PC1", "PC4"}},
      {"DEMO", 0x4, 0, {}},
      {"", server_type::kAll, 0, {"PC1", "PC3", "PC4"}},  // the lab's home domain
      {"WORK", server_type::kWorkstation, 0, {"WS1"}},
      {"NOSUCH", server_type::kAll, 6118, {}},
      {"PC1", server_type::kAll, 6118, {}},  // a host is not a domain
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.domain) + "/" + std::to_string(c.mask));
    std::vector<TServerInfo101> servers;
    EXPECT_EQ(lab.Route().netServer->ServerEnum(c.domain, c.mask, servers), c.result);
    EXPECT_EQ(Names(servers), c.names);
  }
  std::vector<TServerInfo101> servers;
  ASSERT_EQ(lab.Route().netServer->ServerEnum("WORK", server_type::kAll, servers), 0);
  ASSERT_EQ(servers.size(), 1u);
  EXPECT_EQ(servers[0].versionMajor, 6);
  EXPECT_EQ(servers[0].type, 0x1003u);
}

TEST(LabNetapiCalls, WithoutAHomeDomainAnEmptyDomainHasNoBrowseList) {
  TLabCallsLab lab("[Lab]\nformat = 1\n");
  std::vector<TServerInfo101> servers;
  EXPECT_EQ(lab.Route().netServer->ServerEnum("", server_type::kAll, servers), 6118);
  EXPECT_TRUE(servers.empty());
  EXPECT_EQ(lab.Route().netServer->ServerEnum("DEMO", server_type::kAll, servers), 0);
}

TEST(LabServiceCalls, TheServiceManagerOpensOnlyOnReachableHostsThatAllowIt) {
  TLabCallsLab lab;
  struct TCase {
    const char* computer;
    int error;
  };
  const TCase cases[] = {
      {"PC3", 0}, {"\\\\127.1.0.4", 0}, {"PC4", 5}, {"PC2", 1722}, {"PC9", 1722},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.computer);
    int error = -1;
    auto manager = lab.Route().services->Open(c.computer, error);
    EXPECT_EQ(error, c.error);
    EXPECT_EQ(manager != nullptr, c.error == 0);
  }
}

TEST(LabServiceCalls, ServiceStatesComeFromTheServiceFacts) {
  TLabCallsLab lab;
  int error = -1;
  auto manager = lab.Route().services->Open("PC3", error);
  ASSERT_NE(manager, nullptr);
  struct TCase {
    const char* service;
    int result;
    std::uint32_t state, accepted, type;
  };
  const TCase cases[] = {
      {"Spooler", 0, service_state::kRunning, 1, 0x10},
      {"SPOOLER", 0, service_state::kRunning, 1, 0x10},
      {"dns", 0, service_state::kStopped, 0, 0x10},
      {"Browser", 0, service_state::kPaused, 0, 0x20},
      {"ClusSvc", 0, service_state::kRunning, 1, 0x10},  // implied by the cluster membership
      {"DNSCache", 1060, 0, 0, 0},
      {"", 1060, 0, 0, 0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.service);
    TServiceStatus status;
    status.currentState = 99;
    ASSERT_EQ(manager->QueryStatus(c.service, status), c.result);
    if (c.result != 0) continue;
    EXPECT_EQ(status.currentState, c.state);
    EXPECT_EQ(status.controlsAccepted, c.accepted);
    EXPECT_EQ(status.serviceType, c.type);
  }
  // A host without the cluster has no cluster service.
  auto other = lab.Route().services->Open("PC1", error);
  ASSERT_NE(other, nullptr);
  TServiceStatus status;
  EXPECT_EQ(other->QueryStatus("ClusSvc", status), 1060);
}

}  // namespace
}  // namespace quenlar
