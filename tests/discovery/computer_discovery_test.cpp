// Discovery over its sources against the calls fixture lab (DEMO: PC1, PC3, PC4 online, PC2
// offline; WORK: WS1): the enumerator each source takes, the per-source and total lines, and a
// failing source that does not stop the others.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../lab/lab_calls_fixture.h"
#include "discovery/computer_discovery.h"
#include "discovery/computer_name_check.h"
#include "log_recorder.h"

namespace quenlar {
namespace {

// Holds the results of one GetAllComputers call: the discovered names in list order, and every
// line logged.
struct TDiscoveryRun {
  std::vector<std::string> names;
  std::vector<TLoggedLine> lines;
};

// Each test creates a TLabCallsLab first, so these calls reach the fixture lab. The STALE entry
// shows whether the output list was emptied before discovery.
TDiscoveryRun Discover(const std::vector<std::string>& entries, bool useADSI) {
  TStringList sources;
  for (const std::string& entry : entries) sources.Add(entry);
  TStringList discovered;
  discovered.Add("STALE");  // the list is cleared first
  TLogRecorder log;
  GetAllComputers(sources, useADSI, discovered, log.Log());
  return {discovered.ToVector(), log.Lines()};
}

// The expected line carries kGetAllComputersProcName, so comparing whole TLoggedLine values also
// checks the procedure name.
TLoggedLine Line(const std::string& msg, int level) {
  return TLoggedLine{msg, level, kGetAllComputersProcName};
}

TEST(GetAllComputersTest, EachSourceIsCountedAndEachComputerListedOnce) {
  TLabCallsLab lab;
  TDiscoveryRun run = Discover({"DEMO", "WinNT://DEMO", "work"}, false);
  EXPECT_EQ(run.names, (std::vector<std::string>{"PC1", "PC3", "PC4", "WS1"}));
  EXPECT_EQ(run.lines, (std::vector<TLoggedLine>{
                           Line("3 computers in the DEMO container.", 6),
                           Line("3 computers in the WinNT://DEMO container.", 6),
                           Line("1 computers in the work container.", 6),
                           Line("Total computers found: 4", 6),
                       }));
}

TEST(GetAllComputersTest, TheWinNTContainerListsOfflineComputersToo) {
  TLabCallsLab lab;
  TDiscoveryRun run = Discover({"winnt://demo"}, true);
  EXPECT_EQ(run.names, (std::vector<std::string>{"PC1", "PC2", "PC3", "PC4"}));
  EXPECT_EQ(run.lines.front(), Line("4 computers in the winnt://demo container.", 6));
}

// In either mode, the failed entry is logged at level 3 with its name in brackets and the
// enumerator's error text. Then WORK is still enumerated, and the total counts only its 1
// computer.
TEST(GetAllComputersTest, AFailingSourceIsReportedAndTheNextIsEnumerated) {
  TLabCallsLab lab;
  struct TCase {
    bool useADSI;
    std::string error;
  };
  const TCase cases[] = {
      {false,
       "ZWNetServerEnum : The list of servers for this workgroup is not currently available"},
      {true, "8007054B: The specified domain either does not exist or could not be contacted."},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.useADSI);
    TDiscoveryRun run = Discover({"NOWHERE", "WORK"}, c.useADSI);
    EXPECT_EQ(run.names, (std::vector<std::string>{"WS1"}));
    EXPECT_EQ(run.lines, (std::vector<TLoggedLine>{
                             Line("GetAllComputers[NOWHERE]  : " + c.error, 3),
                             Line("1 computers in the WORK container.", 6),
                             Line("Total computers found: 1", 6),
                         }));
  }
}

// The empty entry lists DEMO's online computers, and its log line shows an empty name between two
// spaces. With no entries, nothing is logged, not even a total of 0.
TEST(GetAllComputersTest, AnEmptyEntryIsThisComputersDomainAndNoSourcesLogNothing) {
  TLabCallsLab lab;
  TDiscoveryRun own = Discover({""}, false);
  EXPECT_EQ(own.names, (std::vector<std::string>{"PC1", "PC3", "PC4"}));
  EXPECT_EQ(own.lines.front(), Line("3 computers in the  container.", 6));

  TDiscoveryRun none = Discover({}, false);
  EXPECT_TRUE(none.names.empty());
  EXPECT_TRUE(none.lines.empty());
}

TEST(ClassifySourceTest, TheWinNTTestComesFirst) {
  struct TCase {
    const char* entry;
    bool useADSI;
    TDiscoveryEnumerator enumerator;
    const char* target;
  };
  const TCase cases[] = {
      {"CORP", false, TDiscoveryEnumerator::BrowseList, "CORP"},
      {"CORP", true, TDiscoveryEnumerator::WinNTContainer, "CORP"},
      {"WinNT://CORP", false, TDiscoveryEnumerator::BrowseList, "CORP"},
      {"winnt://corp", true, TDiscoveryEnumerator::WinNTContainer, "corp"},
      {"xWINNT://COwinnt://RP", true, TDiscoveryEnumerator::WinNTContainer, "xCORP"},
      {"LDAP://DC=corp,DC=example", true, TDiscoveryEnumerator::Directory,
       "LDAP://DC=corp,DC=example"},
      {"ldap://OU=x,DC=corp", false, TDiscoveryEnumerator::Directory, "ldap://OU=x,DC=corp"},
      {"WinNT://LDAP://CORP", false, TDiscoveryEnumerator::BrowseList, "LDAP://CORP"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.entry);
    TDiscoverySource source = ClassifySource(c.entry, c.useADSI);
    EXPECT_EQ(source.enumerator, c.enumerator);
    EXPECT_EQ(source.target, c.target);
  }
}

TEST(ComputerNameCheckTest, OnlyPossibleComputerNamesPass) {
  struct TCase {
    std::string name;
    bool possible;
  };
  const TCase cases[] = {
      {"PC1", true},
      {"ws-0001.corp.example", true},
      {"Müller-PC", true},
      {std::string(255, 'a'), true},
      {"", false},
      {std::string(256, 'a'), false},
      {"PC\x01", false},
      {"PC\x7f", false},
      {"line\nbreak", false},
      {"\xff\xfe", false},  // not UTF-8
      {"..\\..\\etc", false},
      {"a/b", false},
      {"a:b", false},
      {"a*b", false},
      {"a\"b", false},
      {"a|b", false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(IsPossibleComputerName(c.name), c.possible);
  }
  // The shown form writes a control byte as \x and two hex digits. A 100-byte name is cut to its
  // first 64 bytes, followed by its full length in bytes.
  EXPECT_EQ(ShownComputerName("PC\x01"), "PC\\x01");
  EXPECT_EQ(ShownComputerName(std::string(100, 'x')), std::string(64, 'x') + "... (100 bytes)");
}

}  // namespace
}  // namespace quenlar
