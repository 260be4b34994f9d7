// The software list through the remote registry: lab hosts against their facts, refusals,
// values of other types and this computer's own registry.
#include <gtest/gtest.h>

#include "collect/steps/software_registry_step.h"
#include "collect/steps/software_titles.h"
#include "platform/registry/registry.h"
#include "software_test_lab.h"
#include "util/clock_for_tests.h"

namespace quenlar {
namespace {

constexpr const char* kProcName = "TCollectionManager.NonWMI_Software";
constexpr const char* kOS = "Microsoft Windows 7 Professional";

std::vector<std::string> ReadRegistry(TSoftwareTarget& run, const std::string& extraTitle = kOS) {
  TStringList titles = SoftwareTitleList();
  titles.Add("Left from the previous computer");
  NonWMI_Software(extraTitle, titles, run.target);
  return titles.ToVector();
}

class SoftwareRegistryTest : public ::testing::Test {
 protected:
  TTestClockScope clock_{EncodeDateTime(2026, 3, 14, 9, 26, 53, 0)};
  TSoftwareLab lab_;
};

TEST_F(SoftwareRegistryTest, ListsEachHostsTitlesOfBothKeysOnce) {
  struct TCase {
    const char* computer;
    std::vector<std::string> titles;  // besides the product name
  } cases[] = {
      // The native key first: the title in both keys keeps its native spelling, the two
      // spellings of one key the first met; a blank title is a line of blanks.
      {"SW64", {"   ", "Alpha Suite 64", "Shared Runtime", "Beta Tool 32", "Gamma Editor"}},
      // No key for 32-bit programs.
      {"SW32", {"Delta Viewer", "Epsilon Mail"}},
      // The registry route has no garbage rule.
      {"GARBAGE", {"?\u00BF?? ??", "?Question Mark", "Caf\u00E9 Suite [beta]", " Leading Blank"}},
      // The remote registry does not go through WMI's provider.
      {"WMIDENIED", {"Zeta Backup", "Eta Player"}},
      // A display name that is no text reads as empty; an entry without one adds nothing.
      {"ODD", {"Iota Normal", "", "Ctl\a", kLongTitle}},
      // Names in UNC form and addresses reach the same registry.
      {"\\\\SW32", {"Delta Viewer", "Epsilon Mail"}},
      {"127.1.0.11", {"Delta Viewer", "Epsilon Mail"}},
  };
  for (const TCase& c : cases) {
    TSoftwareTarget run(c.computer);
    std::vector<std::string> expected = c.titles;
    expected.push_back(kOS);
    EXPECT_EQ(ReadRegistry(run), SortedTitles(expected)) << c.computer;
    EXPECT_EQ(run.recorder.Lines(),
              (std::vector<TLoggedLine>{{"NonWMI_Software : Start", 7, kProcName, c.computer}}))
        << c.computer;
    EXPECT_TRUE(run.rec.IsOnline) << c.computer;
    EXPECT_EQ(run.rec.LastOnline, EncodeDateTime(2026, 3, 14, 9, 26, 53, 0)) << c.computer;
  }
}

TEST_F(SoftwareRegistryTest, ProductNameIsAddedUnlessBlankAndHeldOnce) {
  struct TCase {
    const char* extraTitle;
    std::vector<std::string> expected;
  } cases[] = {
      {"", {"Delta Viewer", "Epsilon Mail"}},
      {" \t ", {"Delta Viewer", "Epsilon Mail"}},
      {" Windows XP ", {" Windows XP ", "Delta Viewer", "Epsilon Mail"}},
      {"epsilon mail", {"Delta Viewer", "Epsilon Mail"}},
  };
  for (const TCase& c : cases) {
    TSoftwareTarget run("SW32");
    EXPECT_EQ(ReadRegistry(run, c.extraTitle), c.expected) << '"' << c.extraTitle << '"';
  }
}

TEST_F(SoftwareRegistryTest, AnUnreachableRegistryRaisesTheSystemErrorWithAnEmptyList) {
  struct TCase {
    const char* computer;
    std::string described;
  } cases[] = {
      {"DENIED", "EOSError : System Error.  Code: 5.\r\nAccess is denied"},
      {"PC2", "EOSError : System Error.  Code: 53.\r\nThe network path was not found"},
      {"NOT-IN-THE-LAB", "EOSError : System Error.  Code: 53.\r\nThe network path was not found"},
  };
  for (const TCase& c : cases) {
    TSoftwareTarget run(c.computer);
    TStringList titles = SoftwareTitleList();
    titles.Add("Left from the previous computer");
    try {
      NonWMI_Software(kOS, titles, run.target);
      ADD_FAILURE() << c.computer << ": no exception";
    } catch (const Exception& error) {
      EXPECT_EQ(error.Describe(), c.described) << c.computer;
    }
    EXPECT_TRUE(titles.Empty()) << c.computer;
    EXPECT_FALSE(run.rec.IsOnline) << c.computer;
    EXPECT_EQ(run.recorder.Lines(),
              (std::vector<TLoggedLine>{{"NonWMI_Software : Start", 7, kProcName, c.computer},
                                        {c.described, 6, kProcName, c.computer}}))
        << c.computer;
  }
}

TEST_F(SoftwareRegistryTest, AFailureAfterSomeTitlesLeavesNoneOfThem) {
  // A list that refuses duplicates fails in the 32-bit programs' key, after the native ones.
  TSoftwareTarget run("SW64");
  TStringList titles(true, TDuplicates::Error);
  const std::string described = "EStringListError : String list does not allow duplicates";
  try {
    NonWMI_Software(kOS, titles, run.target);
    ADD_FAILURE() << "no exception";
  } catch (const Exception& error) {
    EXPECT_EQ(error.Describe(), described);
  }
  EXPECT_TRUE(titles.Empty());
  EXPECT_EQ(run.recorder.Lines(),
            (std::vector<TLoggedLine>{{"NonWMI_Software : Start", 7, kProcName, "SW64"},
                                      {described, 6, kProcName, "SW64"}}));
}

TEST_F(SoftwareRegistryTest, ThisComputersOwnRegistryIsReadForAnEmptyName) {
  {
    TRegistry registry(TRootKey::LocalMachine);
    ASSERT_TRUE(registry.OpenKey(std::string(kUninstallKey) + "\\local-tool", true));
    registry.WriteString("DisplayName", "Local Tool");
    registry.CloseKey();
    ASSERT_TRUE(registry.OpenKey(std::string(kUninstallKey) + "\\no-name", true));
    registry.WriteString("Publisher", "Nobody");
  }
  for (const char* computer : {"", "."}) {
    TSoftwareTarget run(computer);
    EXPECT_EQ(ReadRegistry(run, "Debian GNU/Linux"),
              (std::vector<std::string>{"Debian GNU/Linux", "Local Tool"}))
        << '"' << computer << '"';
    EXPECT_TRUE(run.rec.IsOnline);
  }
}

TEST_F(SoftwareRegistryTest, ARegistryWithoutTheUninstallKeyRaises) {
  // This computer's registry (the test's own, empty) has no uninstall entries.
  TSoftwareTarget run("");
  TStringList titles = SoftwareTitleList();
  try {
    NonWMI_Software(kOS, titles, run.target);
    ADD_FAILURE() << "no exception";
  } catch (const Exception& error) {
    EXPECT_EQ(error.Describe(),
              "EOSError : System Error.  Code: 2.\r\nThe system cannot find the file specified");
  }
  EXPECT_TRUE(titles.Empty());
  // The registry answered before the key was missed.
  EXPECT_TRUE(run.rec.IsOnline);
}

}  // namespace
}  // namespace quenlar
