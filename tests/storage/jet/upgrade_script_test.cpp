/*
 * Checks how SplitUpgradeScript turns an upgrade script's lines into statements, and how
 * UpgradeScriptPath names the script of a version. Each TSplitCase pairs input lines with the
 * statements expected, and one parameterized test compares the two vectors, so both content and
 * order count. The cases show the rules the splitter keeps: every kept line is trimmed and ends
 * with CR LF, a line that is only PROCESS; in any letter case ends a statement, and blank lines,
 * dash comments and everything inside a block comment are dropped.
 */
#include "storage/jet/upgrade_script.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quenlar {
namespace {

// The name becomes the test's suffix, so it must be unique among the cases and made only of
// letters, digits and underscores.
struct TSplitCase {
  const char* name;
  std::vector<std::string> lines;
  std::vector<std::string> statements;
};

class SplitUpgradeScriptTest : public testing::TestWithParam<TSplitCase> {};

TEST_P(SplitUpgradeScriptTest, YieldsTheStatementsInOrder) {
  EXPECT_EQ(SplitUpgradeScript(GetParam().lines), GetParam().statements);
}

const TSplitCase kSplitCases[] = {
    {"SeparatorAndEndOfFile",
     {"-- add a column", "ALTER TABLE Computers", "ADD COLUMN X LONG;", "PROCESS;",
      "UPDATE Computers SET X = 0;"},
     {"ALTER TABLE Computers\r\nADD COLUMN X LONG;\r\n", "UPDATE Computers SET X = 0;\r\n"}},
    {"LinesAreTrimmed", {"  \tSELECT  ", "  1;\t "}, {"SELECT\r\n1;\r\n"}},
    {"EmptyLinesInsideAStatementAreDropped", {"SELECT", "", "   ", "1;"}, {"SELECT\r\n1;\r\n"}},
    {"SeparatorIgnoresLetterCase",
     {"SELECT 1;", "process;", "SELECT 2;", "  PrOcEsS;  ", "SELECT 3;"},
     {"SELECT 1;\r\n", "SELECT 2;\r\n", "SELECT 3;\r\n"}},
    {"SeparatorWithMoreTextIsStatementText",
     {"SELECT 1;", "PROCESS; -- next", "PROCESS", "SELECT 2;"},
     {"SELECT 1;\r\nPROCESS; -- next\r\nPROCESS\r\nSELECT 2;\r\n"}},
    {"SeparatorWithNothingCollectedYieldsNothing",
     {"PROCESS;", "-- header", "PROCESS;", "SELECT 1;", "PROCESS;", "PROCESS;"},
     {"SELECT 1;\r\n"}},
    {"DashCommentInsideAStatement",
     {"SELECT", "-- why", "  --indented", "1;"},
     {"SELECT\r\n1;\r\n"}},
    {"BlockCommentSpansLines",
     {"/* header", "CREATE TABLE A (X LONG);", "PROCESS;", "*/", "SELECT 1;"},
     {"SELECT 1;\r\n"}},
    {"SeparatorInsideACommentDoesNotSeparate",
     {"SELECT 1;", "/*", "PROCESS;", "*/", "SELECT 2;"},
     {"SELECT 1;\r\nSELECT 2;\r\n"}},
    {"OneLineBlockCommentIsSkipped", {"SELECT", "/* note */", "1;"}, {"SELECT\r\n1;\r\n"}},
    {"BraceLineOpensUntilALineStartingWithBrace",
     {"{ opens }", "SELECT 1;", "} closes", "SELECT 2;"},
     {"SELECT 2;\r\n"}},
    {"BraceCommentClosedByStarSlash", {"{", "text", "done */", "SELECT 1;"}, {"SELECT 1;\r\n"}},
    {"SlashStarCommentClosedByBrace", {"/*", "text", "}", "SELECT 1;"}, {"SELECT 1;\r\n"}},
    {"StatementLineWithTrailingCommentIsDroppedWhole",
     {"SELECT 1; /* old */", "SELECT 2;", "PROCESS;", "}", "SELECT 3;"},
     {"SELECT 2;\r\n", "SELECT 3;\r\n"}},
    {"DashLineEndingWithStarSlashClosesTheComment",
     {"/*", "-- end */", "SELECT 1;"},
     {"SELECT 1;\r\n"}},
    {"UnclosedCommentRunsToTheEnd",
     {"SELECT 1;", "PROCESS;", "/*", "SELECT 2;"},
     {"SELECT 1;\r\n"}},
    {"CommentsOnly", {"-- nothing", "/*", "PROCESS;", "*/", "", "/* x */"}, {}},
    {"EmptyScript", {}, {}},
};

// The lambda names each instance after its case, so a failure reads as
// Cases/SplitUpgradeScriptTest.YieldsTheStatementsInOrder/BlockCommentSpansLines.
INSTANTIATE_TEST_SUITE_P(Cases, SplitUpgradeScriptTest, testing::ValuesIn(kSplitCases),
                         [](const auto& param) { return std::string(param.param.name); });

// Local paths are joined with this platform's delimiter.
TEST(UpgradeScriptPathTest, NamesTheVersionInDecimalUnderTheProgramFolder) {
  // Version 0 gets a file like any other; 9 and 10 show that the number is written in plain
  // decimal with no padding, and a relative folder stays relative.
  EXPECT_EQ(UpgradeScriptPath("/opt/quenlar/bin", 0),
            "/opt/quenlar/bin/upgrade/Microsoft Jet Database/0.sql");
  EXPECT_EQ(UpgradeScriptPath("/opt/quenlar/bin", 9),
            "/opt/quenlar/bin/upgrade/Microsoft Jet Database/9.sql");
  EXPECT_EQ(UpgradeScriptPath("bin", 10), "bin/upgrade/Microsoft Jet Database/10.sql");
}

}  // namespace
}  // namespace quenlar
