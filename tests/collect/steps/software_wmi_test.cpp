// The software list through WMI's registry provider: lab hosts against their facts, the
// garbage rule, refusals and this computer's installed packages.
#include <gtest/gtest.h>

#include "collect/steps/software_titles.h"
#include "collect/steps/software_wmi_step.h"
#include "collect/wmi/wmi_connection.h"
#include "software_test_lab.h"

namespace quenlar {
namespace {

constexpr const char* kProcName = "TCollectionManager.WMI_Software";
constexpr const char* kOS = "Microsoft Windows 7 Professional";

// Runs the step for `computer` as the manager does, through a query bound to its connection.
std::vector<std::string> ReadWmi(TSoftwareTarget& run, const std::string& extraTitle = kOS) {
  TWmiConnection connection;
  connection.SetMachineName(run.target.MachineName);
  TWmiQuery query;
  query.SetConnection(&connection);
  TStringList titles = SoftwareTitleList();
  titles.Add("Left from the previous computer");
  WMI_Software(query, extraTitle, titles, run.target);
  return titles.ToVector();
}

class SoftwareWmiTest : public ::testing::Test {
 protected:
  TSoftwareLab lab_;
};

TEST_F(SoftwareWmiTest, ListsEachHostsTitlesOfBothViewsOnce) {
  struct TCase {
    const char* computer;
    std::vector<std::string> titles;  // besides the product name
  } cases[] = {
      // 64-bit view first: the title in both views keeps its 64-bit spelling, the two
      // spellings of one view the first met; the blank title is left out.
      {"SW64", {"Alpha Suite 64", "Shared Runtime", "Beta Tool 32", "Gamma Editor"}},
      // One view, answered for both passes.
      {"SW32", {"Delta Viewer", "Epsilon Mail"}},
      // The WMI route reads the provider, not the remote registry.
      {"DENIED", {"Zeta Backup", "Eta Player"}},
      // Entries without a text display name are skipped; odd texts are kept as read.
      {"ODD", {"Iota Normal", "Ctl\a", kLongTitle}},
      // By address as by name.
      {"127.1.0.11", {"Delta Viewer", "Epsilon Mail"}},
  };
  for (const TCase& c : cases) {
    TSoftwareTarget run(c.computer);
    std::vector<std::string> expected = c.titles;
    expected.push_back(kOS);
    EXPECT_EQ(ReadWmi(run), SortedTitles(expected)) << c.computer;
    EXPECT_EQ(run.recorder.Lines(),
              (std::vector<TLoggedLine>{{"WMI_Software : Start", 7, kProcName, c.computer}}))
        << c.computer;
    // Only the registry route marks the computer online; WMI did so when it connected.
    EXPECT_FALSE(run.rec.IsOnline) << c.computer;
  }
}

TEST_F(SoftwareWmiTest, TitlesBeginningWithAQuestionMarkAreReportedAndDropped) {
  TSoftwareTarget run("GARBAGE");
  EXPECT_EQ(ReadWmi(run), SortedTitles({" Leading Blank", "Caf\u00E9 Suite [beta]", kOS}));
  const std::string from = "WMI_Software.GetSoftwareFromKey";
  EXPECT_EQ(run.recorder.Lines(),
            (std::vector<TLoggedLine>{
                {"WMI_Software : Start", 7, kProcName, "GARBAGE"},
                {"Subkey returned garbage \"?Question Mark\" : Question", 7, from, "GARBAGE"},
                {"Subkey returned garbage \"?\u00BF?? ??\" : {7-GARBAGE}", 7, from, "GARBAGE"},
            }));
}

TEST_F(SoftwareWmiTest, AProviderThatRefusesEveryReadShowsNoEntries) {
  // The provider answers each call with "access denied", which reads as keys that are not
  // there: no error, and only the product name.
  TSoftwareTarget run("WMIDENIED");
  EXPECT_EQ(ReadWmi(run), std::vector<std::string>{kOS});
}

TEST_F(SoftwareWmiTest, ProductNameIsAddedUnlessBlankAndHeldOnce) {
  struct TCase {
    const char* extraTitle;
    std::vector<std::string> expected;
  } cases[] = {
      {"", {"Delta Viewer", "Epsilon Mail"}},
      {"   ", {"Delta Viewer", "Epsilon Mail"}},
      // Added as given, blanks and all, at its sorted place.
      {" Windows Server 2008 ", {" Windows Server 2008 ", "Delta Viewer", "Epsilon Mail"}},
      {"Windows 7", {"Delta Viewer", "Epsilon Mail", "Windows 7"}},
      // A title the list holds already in another case stays as first met.
      {"DELTA VIEWER", {"Delta Viewer", "Epsilon Mail"}},
  };
  for (const TCase& c : cases) {
    TSoftwareTarget run("SW32");
    EXPECT_EQ(ReadWmi(run, c.extraTitle), c.expected) << '"' << c.extraTitle << '"';
  }
}

TEST_F(SoftwareWmiTest, AnUnreachableComputerRaisesWithAnEmptyList) {
  struct TCase {
    std::string computer, described;
  } cases[] = {
      {"PC2", "TWmiException : 800706BA: The RPC server is unavailable."},
      {"NOT-IN-THE-LAB", "TWmiException : 800706BA: The RPC server is unavailable."},
      {"WMIERROR", "TWmiException : 80070005: Access is denied."},
  };
  for (const TCase& c : cases) {
    TSoftwareTarget run(c.computer);
    TWmiConnection connection;
    connection.SetMachineName(c.computer);
    TWmiQuery query;
    query.SetConnection(&connection);
    TStringList titles = SoftwareTitleList();
    titles.Add("Left from the previous computer");
    try {
      WMI_Software(query, kOS, titles, run.target);
      ADD_FAILURE() << c.computer << ": no exception";
    } catch (const Exception& error) {
      EXPECT_EQ(error.Describe(), c.described) << c.computer;
    }
    EXPECT_TRUE(titles.Empty()) << c.computer;
    EXPECT_EQ(run.recorder.Lines(),
              (std::vector<TLoggedLine>{{"WMI_Software : Start", 7, kProcName, c.computer},
                                        {c.described, 6, kProcName, c.computer}}))
        << c.computer;
  }
}

TEST_F(SoftwareWmiTest, AFailureAfterSomeTitlesLeavesNoneOfThem) {
  // A list that refuses duplicates fails in the second view, after the first view's titles.
  TSoftwareTarget run("SW64");
  TWmiConnection connection;
  connection.SetMachineName("SW64");
  TWmiQuery query;
  query.SetConnection(&connection);
  TStringList titles(true, TDuplicates::Error);
  const std::string described = "EStringListError : String list does not allow duplicates";
  try {
    WMI_Software(query, kOS, titles, run.target);
    ADD_FAILURE() << "no exception";
  } catch (const Exception& error) {
    EXPECT_EQ(error.Describe(), described);
  }
  EXPECT_TRUE(titles.Empty());
  EXPECT_EQ(run.recorder.Lines(),
            (std::vector<TLoggedLine>{{"WMI_Software : Start", 7, kProcName, "SW64"},
                                      {described, 6, kProcName, "SW64"}}));
}

TEST_F(SoftwareWmiTest, TheComputerIsTheOneTheQueryIsConnectedTo) {
  TSoftwareTarget run("SW64");
  TWmiConnection connection;
  connection.SetMachineName("\\\\SW32");
  TWmiQuery query;
  query.SetConnection(&connection);
  TStringList titles = SoftwareTitleList();
  WMI_Software(query, "", titles, run.target);
  EXPECT_EQ(titles.ToVector(), (std::vector<std::string>{"Delta Viewer", "Epsilon Mail"}));
}

TEST(SoftwareListTextTest, EveryTitleEndsWithCrLfInSortedOrder) {
  struct TCase {
    std::vector<std::string> added;
    std::string text;
  } cases[] = {
      {{}, ""},
      {{"b", "A"}, "A\r\nb\r\n"},
      {{"Zeta", "", "alpha", "ALPHA"}, "\r\nalpha\r\nZeta\r\n"},
  };
  for (const TCase& c : cases) {
    TStringList titles = SoftwareTitleList();
    for (const std::string& title : c.added) titles.Add(title);
    EXPECT_EQ(SoftwareListText(titles), c.text);
  }
}

}  // namespace
}  // namespace quenlar
