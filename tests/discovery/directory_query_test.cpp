// The directory query against a real slapd: the subtree an LDAP path names, the size limit that
// counts across pages, organisational units, paths that are odd or point nowhere, and servers
// that send what no directory should.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "directory_entries.h"
#include "discovery/computer_discovery.h"
#include "discovery/directory_query.h"
#include "log_recorder.h"
#include "test_slapd.h"

namespace quenlar {
namespace {

using test::ComputerEntry;
using test::ComputerEntryWithName;
using test::kTestSuffix;
using test::ManyComputers;
using test::SuffixEntry;
using test::TTestSlapd;
using test::UnitEntry;
using test::UserEntry;

// Returns the names in the order the query produced them. An EDirectoryError passes through to the
// caller.
std::vector<std::string> Query(const std::string& path) {
  TStringList names;
  DirectoryQueryComputers(path, names);
  return names.ToVector();
}

// Returns the directory error text, or "no error" if the query succeeds. Any other exception type
// escapes and fails the test.
std::string QueryError(const std::string& path) {
  try {
    Query(path);
  } catch (const EDirectoryError& error) {
    return error.what();
  }
  return "no error";
}

// 1500 computers exceed the limit either way. The set check makes sure the 1000 names gathered
// across ten pages of 100 contain no repeats.
TEST(DirectoryQueryTest, TheSizeLimitOf1000CountsAcrossPages) {
  const std::string ldif = SuffixEntry() + ManyComputers("Fleet", "PC", 1500);
  // The second server pages by 100, so the 1000 names come in ten pages.
  for (const char* sizeLimit :
       {"unlimited", "size.soft=unlimited size.hard=unlimited size.pr=100"}) {
    SCOPED_TRACE(sizeLimit);
    TTestSlapd slapd(kTestSuffix, ldif, sizeLimit);
    std::vector<std::string> names = Query(slapd.Path(std::string("OU=Fleet,") + kTestSuffix));
    ASSERT_EQ(names.size(), 1000u);
    std::set<std::string> distinct(names.begin(), names.end());
    EXPECT_EQ(distinct.size(), 1000u);
    EXPECT_EQ(names.front().substr(0, 2), "PC");
  }
}

// The query searches the whole subtree. Sales yields SAL-LT1 from its Laptops unit but neither
// user. The suffix yields 5: SAL-1, SAL-2, SAL-LT1, NOR-1 and OTH-1. Names are sorted first
// because the order the server returns them in is not fixed.
TEST(DirectoryQueryTest, AUnitYieldsItsComputersAndNothingElse) {
  const std::string sales = std::string("OU=Sales,") + kTestSuffix;
  const std::string odd = std::string("OU=Sales (EU) \\\"North\\\",") + kTestSuffix;
  std::string ldif = SuffixEntry() + UnitEntry("Sales", kTestSuffix) +
                     ComputerEntry("SAL-1", sales) + ComputerEntry("SAL-2", sales) +
                     UserEntry("Jo Smith", sales) + UserEntry("Ann Lee", sales) +
                     UnitEntry("Laptops", sales) + ComputerEntry("SAL-LT1", "OU=Laptops," + sales) +
                     UnitEntry("Sales (EU) \\\"North\\\"", kTestSuffix) +
                     ComputerEntry("NOR-1", odd) + UnitEntry("Other", kTestSuffix) +
                     ComputerEntry("OTH-1", std::string("OU=Other,") + kTestSuffix);
  TTestSlapd slapd(kTestSuffix, ldif);

  std::vector<std::string> names = Query(slapd.Path(sales));
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"SAL-1", "SAL-2", "SAL-LT1"}));
  // The unit name has spaces, parentheses and escaped quotes, yet it is still one DN that names
  // one unit.
  EXPECT_EQ(Query(slapd.Path(odd)), (std::vector<std::string>{"NOR-1"}));
  EXPECT_EQ(Query(slapd.Path(kTestSuffix)).size(), 5u);

  struct TCase {
    std::string path;
    std::string error;
  };
  // An unescaped quote inside the DN, or "LDAP:/" with a single slash, fails before any search as
  // an invalid pathname. A well-formed DN with no entry fails with no such object.
  const TCase failures[] = {
      {slapd.Path(std::string("OU=Nowhere,") + kTestSuffix),
       "80072030: There is no such object on the server."},
      // Parentheses are DN characters here: an unknown unit, not a wider filter.
      {slapd.Path(std::string("OU=a)(objectClass=*,") + kTestSuffix),
       "80072030: There is no such object on the server."},
      {slapd.Path("OU=x\"y,DC=test,DC=lab"),
       "80005000: An invalid Active Directory pathname was passed"},
      {"LDAP:/DC=test,DC=lab", "80005000: An invalid Active Directory pathname was passed"},
  };
  for (const TCase& c : failures) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(QueryError(c.path), c.error);
  }
}

// The two servers share one DN, so only the stopped server's address separates the sources.
// Exactly three lines are expected: the level-3 failure, NEW's count, and the total.
TEST(DirectoryQueryTest, AStoppedServerFailsItsSourceAndTheNextIsStillEnumerated) {
  const std::string fleet = std::string("OU=Fleet,") + kTestSuffix;
  TTestSlapd stopped(kTestSuffix, SuffixEntry() + ManyComputers("Fleet", "OLD", 3));
  TTestSlapd running(kTestSuffix, SuffixEntry() + ManyComputers("Fleet", "NEW", 2));
  stopped.Stop();

  TStringList sources;
  sources.Add(stopped.Path(fleet));
  sources.Add(running.Path(fleet));
  TStringList discovered;
  TLogRecorder log;
  GetAllComputers(sources, false, discovered, log.Log());
  EXPECT_EQ(discovered.ToVector(), (std::vector<std::string>{"NEW00001", "NEW00002"}));
  ASSERT_EQ(log.Lines().size(), 3u);
  EXPECT_EQ(log.Lines()[0].level, 3);
  EXPECT_EQ(log.Lines()[0].msg, "GetAllComputers[" + stopped.Path(fleet) +
                                    "]  : 8007203A: The server is not operational.");
  EXPECT_EQ(log.Lines()[1].msg, "2 computers in the " + running.Path(fleet) + " container.");
  EXPECT_EQ(log.Lines()[2].msg, "Total computers found: 2");
}

// A 1<<20 = 1048576-byte name, a control byte, backslashes and a missing name attribute are each
// skipped with a level-4 line. The count then includes only GOOD-1 and GOOD-2.
TEST(DirectoryQueryTest, HostileValuesAreSkippedAndLogged) {
  const std::string unit = std::string("OU=Odd,") + kTestSuffix;
  std::string ldif = SuffixEntry() + UnitEntry("Odd", kTestSuffix) + ComputerEntry("GOOD-1", unit) +
                     ComputerEntryWithName("HUGE", unit, "name: " + std::string(1 << 20, 'H')) +
                     ComputerEntryWithName("CTRL", unit, "name:: Q1RSTAFY")  // "CTRL\x01X"
                     + ComputerEntryWithName("SLASH", unit, "name: ..\\..\\etc") +
                     ComputerEntryWithName("NONAME", unit, "") + ComputerEntry("GOOD-2", unit);
  TTestSlapd slapd(kTestSuffix, ldif);

  TStringList sources;
  sources.Add(slapd.Path(unit));
  TStringList discovered;
  TLogRecorder log;
  GetAllComputers(sources, false, discovered, log.Log());
  EXPECT_EQ(discovered.ToVector(), (std::vector<std::string>{"GOOD-1", "GOOD-2"}));
  std::vector<std::string> skipped;
  for (const auto& line : log.Lines()) {
    if (line.level == 4) skipped.push_back(line.msg);
    // The longest name is 1 MiB, but every line stays under 400 bytes, because the shown name is
    // cut to 64 bytes and its length.
    EXPECT_LT(line.msg.size(), 400u) << "a log line shows the start of a long name only";
  }
  const std::string head = "Skipped a name that cannot be a computer name in the " +
                           slapd.Path(unit) + " container : \"";
  // The skipped lines are sorted before comparing, so the order of entries within the unit does
  // not matter. The entry with no name appears as an empty pair of quotes.
  std::sort(skipped.begin(), skipped.end());
  EXPECT_EQ(skipped, (std::vector<std::string>{
                         head + "\"",
                         head + "..\\..\\etc\"",
                         head + "CTRL\\x01X\"",
                         head + std::string(64, 'H') + "... (1048576 bytes)\"",
                     }));
  // end()[-2] is the line before the total, so the count of 2 leaves out every skipped entry.
  EXPECT_EQ(log.Lines().end()[-2].msg, "2 computers in the " + slapd.Path(unit) + " container.");
}

// 100000 entries still give only the first 1000, the same limit as for 1500.
TEST(DirectoryQueryTest, AServerWithAHundredThousandComputersYieldsTheFirst1000) {
  TTestSlapd slapd(kTestSuffix, SuffixEntry() + ManyComputers("Huge", "H", 100000));
  EXPECT_EQ(Query(slapd.Path(std::string("OU=Huge,") + kTestSuffix)).size(), 1000u);
}

}  // namespace
}  // namespace quenlar
