// Steps 8 and 9 of the run through the built probe over a copy of the demo network: discovery
// with its per-source lines, the include-only name filter that switches it off, a run without
// sources, and a directory path served by the lab's running directory.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "labdir/lab_directory.h"
#include "probe_run_fixture.h"
#include "run_program.h"

namespace quenlar {
namespace {

// The demo network is only read; each test works on the copy that the fixture makes.
const std::filesystem::path kDemoLab = QUENLAR_DEMO_LAB_DIR;

class ProbeDiscoveryRunTest : public ProbeRunTest {
 protected:
  TTempDir labCopy_;
  // Declared after labCopy_ because members are built in declaration order and this initializer
  // needs labCopy_'s path.
  std::filesystem::path lab_ = labCopy_.Path() / "lab";

  // Copies lab.ini and the domains and hosts folders with their subfolders, so each test starts
  // from the same lab and writes nothing back into the demo.
  ProbeDiscoveryRunTest() {
    std::filesystem::create_directories(lab_);
    std::filesystem::copy(kDemoLab / "lab.ini", lab_ / "lab.ini");
    for (const char* folder : {"domains", "hosts"}) {
      std::filesystem::copy(kDemoLab / folder, lab_ / folder,
                            std::filesystem::copy_options::recursive);
    }
  }

  void Run(const std::vector<std::string>& args = {}) {
    // QUENLAR_LAB_DIR points the program at the copy rather than at the demo.
    RunProgram("skarvo", args, {{"QUENLAR_LAB_DIR", lab_.string()}});
  }

  // The filed events from the first with `first` as its message on.
  TzsEventArray EventsFrom(const std::string& first) const {
    // If no event has that message, the iterator is end and the result is empty, which makes
    // ExpectEvents fail at its size check.
    TzsEventArray events = Events();
    auto start = std::find_if(events.begin(), events.end(),
                              [&](const TzsEventRecord& e) { return e.Message == first; });
    return TzsEventArray(start, events.end());
  }
};

struct TExpected {
  std::string message;
  int level;
  // Left empty when not given, so an expected line without a computer also requires the event to
  // name none.
  std::string computer = {};
};

void ExpectEvents(const TzsEventArray& events, const std::vector<TExpected>& expected) {
  // Only a prefix is checked: extra events after the expected ones pass, while too few stop the
  // test before any index runs past the end.
  ASSERT_GE(events.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(events[i].Message, expected[i].message);
    EXPECT_EQ(events[i].Level, expected[i].level);
    EXPECT_EQ(events[i].Computer, expected[i].computer);
  }
}

TEST_F(ProbeDiscoveryRunTest, DiscoveryReportsEachSourceAndTheUnknownComputers) {
  WriteSettings("Verbose=1\r\nUseADSI=0\r\n",
                "[Domains]\r\nDomains0=BRANCH\r\nDomains1=WinNT://branch\r\nDomains2=NOWHERE\r\n");
  Run();
  // BRANCH's browse list: its five online computers.
  ExpectEvents(EventsFrom("Discovery - scanning for new nodes."),
               {
                   {"Discovery - scanning for new nodes.", 5},
                   // The log keeps no trailing line break.
                   {"Configured domain(s) :\r\nBRANCH\r\nWinNT://branch\r\nNOWHERE", 7},
                   {"5 computers in the BRANCH container.", 6},
                   {"5 computers in the WinNT://branch container.", 6},
                   {"GetAllComputers[NOWHERE]  : ZWNetServerEnum : The list of servers for this "
                    "workgroup is not currently available",
                    3},
                   {"Total computers found: 5", 6},
                   {"5 unknown computer(s) found.", 6},
                   {"Unknown computer \"BRA-DC01\"", 7, "BRA-DC01"},
                   {"Unknown computer \"BRA-LT0001\"", 7, "BRA-LT0001"},
                   {"Unknown computer \"BRA-WS0001\"", 7, "BRA-WS0001"},
                   {"Unknown computer \"BRA-WS0002\"", 7, "BRA-WS0002"},
                   {"Unknown computer \"BRA-WS0004\"", 7, "BRA-WS0004"},
               });

  // Through the WinNT container the domain's offline computer has an account too.
  WriteSettings("Verbose=1\r\nUseADSI=1\r\n", "[Domains]\r\nDomains0=WinNT://BRANCH\r\n");
  // The log still holds the first run's lines, but only this run can report a total of 6.
  Run();
  auto messages = Messages(Events());
  EXPECT_NE(std::find(messages.begin(), messages.end(), "Total computers found: 6"),
            messages.end());
}

TEST_F(ProbeDiscoveryRunTest, WithoutSourcesTheRunEndsAndNoDiscoverSkipsIt) {
  WriteSettings("Verbose=1\r\n");
  Run();
  ExpectEvents(EventsFrom("Discovery - scanning for new nodes."),
               {{"Discovery - scanning for new nodes.", 5},
                {"Update Terminated : No domains configured", 3}});
  auto messages = Messages(Events());
  // A run that ends for want of domains never reaches the save step.
  EXPECT_EQ(std::count(messages.begin(), messages.end(), "Save database"), 0);

  // Removing the log makes the counts below cover the /nodiscover run alone; otherwise the first
  // run's discovery line would be counted.
  std::filesystem::remove(EventLog());
  Run({"/nodiscover"});
  messages = Messages(Events());
  EXPECT_EQ(std::count(messages.begin(), messages.end(), "Discovery - scanning for new nodes."), 0);
  EXPECT_EQ(std::count(messages.begin(), messages.end(), "Save database"), 1);
}

TEST_F(ProbeDiscoveryRunTest, TheIncludeOnlyListSwitchesDiscoveryOff) {
  // With the computer list on and the exclude file off, the two listed names are taken as they
  // are, in list order, and the DEMO domain is not scanned.
  WriteSettings("Verbose=1\r\nComputerListEnabled=1\r\nUseExcludeFile=0\r\n",
                "[Domains]\r\nDomains0=DEMO\r\n"
                "[ComputerIncludeExcludeList]\r\nComputerIncludeExcludeList0=PC9\r\n"
                "ComputerIncludeExcludeList1=DEM-DC01\r\n");
  Run();
  ExpectEvents(
      EventsFrom("Filter by Computer Names set to only scan listed computers, Discovery disabled."),
      {
          {"Filter by Computer Names set to only scan listed computers, Discovery disabled.", 7},
          {"2 unknown computer(s) found.", 6},
          {"Unknown computer \"PC9\"", 7, "PC9"},
          {"Unknown computer \"DEM-DC01\"", 7, "DEM-DC01"},
      });
  auto messages = Messages(Events());
  EXPECT_EQ(std::count(messages.begin(), messages.end(), "Discovery - scanning for new nodes."), 0);
}

TEST_F(ProbeDiscoveryRunTest, ADirectoryPathOfTheDemoDomainIsServedByTheLabsDirectory) {
  StartLabDirectory(lab_);
  WriteSettings("Verbose=1\r\n",
                "[Domains]\r\nDomains0=LDAP://DC=demo,DC=lab\r\n"
                "Domains1=LDAP://OU=Workstations,DC=demo,DC=lab\r\n");
  Run();
  StopLabDirectory(lab_);
  auto messages = Messages(Events());
  // The OU holds two of the domain's six computers, so a total of 6 rather than 8 shows that a
  // computer reached by both paths is counted once.
  for (const char* line : {"6 computers in the LDAP://DC=demo,DC=lab container.",
                           "2 computers in the LDAP://OU=Workstations,DC=demo,DC=lab container.",
                           "Total computers found: 6"}) {
    EXPECT_NE(std::find(messages.begin(), messages.end(), line), messages.end()) << line;
  }
}

}  // namespace
}  // namespace quenlar
