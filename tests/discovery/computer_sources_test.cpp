// The two plain-name enumerators of discovery against the calls fixture lab: the browse list
// (online members only) and the WinNT container (a domain's accounts, offline hosts included).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../lab/lab_calls_fixture.h"
#include "discovery/server_enum.h"
#include "discovery/winnt_computers.h"

namespace quenlar {
namespace {

// Copies the names in index order, so each case compares the enumerator's own order.
std::vector<std::string> Names(const TServer101List& list) {
  std::vector<std::string> names;
  for (std::size_t i = 0; i < list.Count(); ++i) names.push_back(list.Names(i));
  return names;
}

// A domain of blanks only reaches this computer's domain, like an empty one. kServerNt leaves PC3
// out of DEMO's list, and the lower-case "demo" still finds the DEMO list.
TEST(ServerEnumTest, ListsTheBrowseListWithEachServersInformation) {
  TLabCallsLab lab;
  struct TCase {
    const char* domain;
    std::uint32_t types;
    std::vector<std::string> names;
  };
  const TCase cases[] = {
      {"DEMO", server_type::kAll, {"PC1", "PC3", "PC4"}},  // PC2 is offline
      {"  ", server_type::kAll, {"PC1", "PC3", "PC4"}},    // blank: this computer's domain
      {"WORK", server_type::kAll, {"WS1"}},
      {"demo", server_type::kServerNt, {"PC1", "PC4"}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.domain);
    TServer101List list;
    ZWNetServerEnum(list, c.domain, c.types);
    EXPECT_EQ(Names(list), c.names);
  }
  TServer101List list;
  ZWNetServerEnum(list, "DEMO");
  ASSERT_EQ(list.Count(), 3u);
  EXPECT_EQ(list.Info(1).name, "PC3");
  EXPECT_EQ(list.Info(1).comment, "Accounting");
  EXPECT_EQ(list.Info(1).type, 0x1003u);
  // The scratch list already holds "pc1" and ignores duplicates. AddNamesTo keeps that entry and
  // adds only PC3 and PC4, so this list counts PC1 as a duplicate of pc1.
  TStringList scratch(true, TDuplicates::Ignore);
  scratch.Add("pc1");
  list.AddNamesTo(scratch);
  EXPECT_EQ(scratch.ToVector(), (std::vector<std::string>{"pc1", "PC3", "PC4"}));
}

// On failure the exception text is the enumerator's name, " : ", and the system's wording, and the
// list is left with no entries.
TEST(ServerEnumTest, AMissingBrowseListRaisesTheSystemsText) {
  TLabCallsLab lab;
  TServer101List list;
  try {
    ZWNetServerEnum(list, "NOWHERE");
    FAIL() << "no browse list exists for NOWHERE";
  } catch (const ENetServerEnumError& error) {
    EXPECT_EQ(error.Message(),
              "ZWNetServerEnum : The list of servers for this workgroup is not currently "
              "available");
  }
  EXPECT_EQ(list.Count(), 0u);
}

// The "stale" entry is gone afterwards, so the call replaces the contents of names rather than
// adding to them.
TEST(WinNTComputersTest, ListsADomainsAccountsAndAWorkgroupsBrowseList) {
  TLabCallsLab lab;
  struct TCase {
    const char* name;
    std::vector<std::string> names;
  };
  const TCase cases[] = {
      {"DEMO", {"PC1", "PC2", "PC3", "PC4"}},  // the offline PC2 keeps its computer account
      {"work", {"WS1"}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    TStringList names;
    names.Add("stale");
    WinNTContainerComputers(c.name, names);
    EXPECT_EQ(names.ToVector(), c.names);
  }
}

// The list is emptied even though the call throws, so a caller never sees old names beside a
// failure.
TEST(WinNTComputersTest, AnUnknownDomainRaisesTheDirectoryText) {
  TLabCallsLab lab;
  TStringList names;
  names.Add("stale");
  try {
    WinNTContainerComputers("NOWHERE", names);
    FAIL() << "NOWHERE is no domain";
  } catch (const EDirectoryError& error) {
    EXPECT_EQ(error.Message(),
              "8007054B: The specified domain either does not exist or could not be contacted.");
  }
  EXPECT_TRUE(names.Empty());
}

}  // namespace
}  // namespace quenlar
