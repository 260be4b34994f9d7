// The WinNT containers of the lab's domains and workgroups, and the routed enumeration that
// falls back on this computer's own workgroup.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lab_calls_fixture.h"
#include "lab_fixture.h"
#include "platform/directory/winnt_container.h"
#include "platform/directory/winnt_container_backend.h"
#include "platform/netapi/local_server.h"
#include "platform/wmi/local_machine_facts.h"
#include "scoped_context.h"

namespace quenlar {
namespace {

// One enumeration case: the container name, the expected result code, and the computer names
// expected afterwards, in order.
struct TContainerCase {
  const char* name;
  std::uint32_t result;
  std::vector<std::string> computers;
};

TEST(LabWinNTCalls, TheLabBackendListsAccountsOfDomainsAndBrowseListsOfWorkgroups) {
  TLabCallsLab lab;
  // A domain lists every computer account, an offline one included, while a workgroup lists its
  // browse list. Names compare without letter case; hosts, the empty name and this computer's own
  // workgroup are not lab containers and give kNoSuchDomain with an empty list.
  const TContainerCase cases[] = {
      {"DEMO", 0, {"PC1", "PC2", "PC3", "PC4"}},  // PC2 is offline but keeps its account
      {"demo", 0, {"PC1", "PC2", "PC3", "PC4"}},
      {"WORK", 0, {"WS1"}},
      {"NOSUCH", ads_result::kNoSuchDomain, {}},
      {"PC1", ads_result::kNoSuchDomain, {}},  // a host is not a domain
      {"", ads_result::kNoSuchDomain, {}},
      {kLocalWorkgroup, ads_result::kNoSuchDomain, {}},  // the lab knows no such workgroup
  };
  for (const TContainerCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> computers;
    // Asks the lab backend directly through the route table, so there is no fallback to this
    // computer.
    EXPECT_EQ(lab.Route().winnt->EnumerateComputers(c.name, computers), c.result);
    EXPECT_EQ(computers, c.computers);
  }
}

TEST(LabWinNTCalls, AWorkgroupListsOnlyItsOnlineMembers) {
  TLabFixture fixture;
  // A small lab of its own: one workgroup with one offline and one online member.
  fixture.Write("lab.ini", "[Lab]\nformat = 1\n");
  fixture.Write("domains/HOME.ini", "[Domain]\nname = HOME\nkind = workgroup\n");
  const std::string server =
      "\n[Server]\nplatform_id = 500\nversion_major = 6\nversion_minor = 1\ntype = 0x1003\n";
  fixture.Write("hosts/WSA.ini",
                "[Host]\nname = WSA\ndomain = HOME\naddress = 127.3.0.2\nonline = no\n" + server);
  fixture.Write("hosts/WSB.ini",
                "[Host]\nname = WSB\ndomain = HOME\naddress = 127.3.0.3\n" + server);
  TScopedLab lab(fixture.Dir());
  std::vector<std::string> computers;
  ASSERT_EQ(lab.Route().winnt->EnumerateComputers("HOME", computers), 0u);
  // WSA is offline, so the workgroup list, unlike a domain's account list, leaves it out.
  EXPECT_EQ(computers, std::vector<std::string>{"WSB"});
}

TEST(LabWinNTCalls, TheRoutedEnumerationAsksTheLabThenThisComputer) {
  TLabCallsLab lab;
  // The only computer expected when this computer's own workgroup answers.
  const std::string self = NetBiosName(LocalHostName());
  const TContainerCase cases[] = {
      {" work ", 0, {"WS1"}},
      {"DEMO", 0, {"PC1", "PC2", "PC3", "PC4"}},
      {"workgroup", 0, {self}},
      {"NOWHERE", ads_result::kNoSuchDomain, {}},
  };
  for (const TContainerCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Prefilled so the test shows that the routed call replaces the vector's contents rather than
    // appending, on failure too.
    std::vector<std::string> computers{"stale"};
    EXPECT_EQ(EnumerateWinNTContainer(c.name, computers), c.result);
    EXPECT_EQ(computers, c.computers);
  }
}

TEST(LabWinNTCalls, WithoutALabOnlyThisComputersWorkgroupIsKnown) {
  // For this object's life, lab calls go to the other backend and there is no host list, as if no
  // lab were installed.
  TScopedBackends noLab([](TBackendTable& table) {
    table.lab = table.other;
    table.labHosts = nullptr;
  });
  std::vector<std::string> computers;
  EXPECT_EQ(EnumerateWinNTContainer("DEMO", computers), ads_result::kNoSuchDomain);
  EXPECT_TRUE(computers.empty());
  // Only the local workgroup is still known, and it lists just this computer.
  ASSERT_EQ(EnumerateWinNTContainer(kLocalWorkgroup, computers), 0u);
  EXPECT_EQ(computers, std::vector<std::string>{NetBiosName(LocalHostName())});
}

}  // namespace
}  // namespace quenlar
