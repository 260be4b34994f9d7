// The unit-file text both local backends keep services in: command lines quoted by systemd's
// rules come back word for word, and a record keeps every field of the configuration.
#include "platform/services/service_unit_text.h"

#include <gtest/gtest.h>

namespace quenlar {
namespace {

// A word is quoted between the program and "x" and split back; exactly three words must return, so
// quoting must keep both the word and its boundaries.
class CommandWordTest : public testing::TestWithParam<std::string> {};

TEST_P(CommandWordTest, QuotedWordsSplitBackUnchanged) {
  std::string line = "/usr/bin/prog " + QuoteCommandWord(GetParam()) + " " + QuoteCommandWord("x");
  std::optional<std::vector<std::string>> words = SplitCommandLine(line);
  ASSERT_TRUE(words) << line;
  EXPECT_EQ(*words, (std::vector<std::string>{"/usr/bin/prog", GetParam(), "x"})) << line;
}

INSTANTIATE_TEST_SUITE_P(Words, CommandWordTest,
                         testing::Values("plain", "with blanks", "", "quote\"inside",
                                         "single'quote", "back\\slash", "$HOME and ${PATH}", "100%",
                                         "%n specifier", "line\nbreak", "tab\there", "bell\a",
                                         "trailing\\"));

TEST(CommandWordTest, QuotingEscapesWhatSystemdWouldExpand) {
  // The word is put in double quotes, '$' and '%' are doubled, and '"' and '\' get a backslash,
  // e.g. a$b becomes a$$b.
  EXPECT_EQ(QuoteCommandWord("/opt/my tools/a$b%c\"d\\"), "\"/opt/my tools/a$$b%%c\\\"d\\\\\"");
}

struct TSplitCase {
  std::string line;
  std::optional<std::vector<std::string>> words;
};

class SplitCommandLineTest : public testing::TestWithParam<TSplitCase> {};

TEST_P(SplitCommandLineTest, SplitsAsSystemdDoes) {
  // The expected result is an optional, so a line that cannot be split must give nullopt rather
  // than a partial list.
  EXPECT_EQ(SplitCommandLine(GetParam().line), GetParam().words) << GetParam().line;
}

INSTANTIATE_TEST_SUITE_P(
    Lines, SplitCommandLineTest,
    testing::Values(TSplitCase{"/bin/a b  c", std::vector<std::string>{"/bin/a", "b", "c"}},
                    TSplitCase{"-/bin/a 'b c'", std::vector<std::string>{"/bin/a", "b c"}},
                    TSplitCase{"/bin/a \"b\\x41\"", std::vector<std::string>{"/bin/a", "bA"}},
                    TSplitCase{"/bin/a \"open", std::nullopt},
                    TSplitCase{"/bin/a b\\x4", std::nullopt}));

TEST(ServiceUnitTest, ARecordKeepsTheConfiguration) {
  TServiceConfig config;
  config.displayName = "Quenlar 100% Service";
  config.description = "Answers\nthe console";
  config.binaryPath = "/opt/quenlar server/ostrend";
  config.arguments = {"--data", "/srv/my data", "$NOT_A_VARIABLE"};
  config.startType = service_start::kDemand;
  config.waitHintMs = 1234;
  // Name and account are passed apart from the config. The composed text must quote the program
  // and each argument in ExecStart and carry User= and WantedBy= lines.
  std::string text = ComposeServiceUnit("Ostrend", config, "nobody");
  EXPECT_NE(text.find("ExecStart=\"/opt/quenlar server/ostrend\" \"--data\""), std::string::npos)
      << text;
  EXPECT_NE(text.find("User=nobody\n"), std::string::npos) << text;
  EXPECT_NE(text.find("WantedBy=multi-user.target\n"), std::string::npos) << text;

  std::optional<TServiceUnit> unit = ParseServiceUnit(text);
  ASSERT_TRUE(unit);
  EXPECT_EQ(unit->name, "Ostrend");
  EXPECT_EQ(unit->config.displayName, config.displayName);
  // A description with a line break comes back on one line, with the break turned into a blank.
  EXPECT_EQ(unit->config.description, "Answers the console");  // one line
  EXPECT_EQ(unit->config.binaryPath, config.binaryPath);
  EXPECT_EQ(unit->config.arguments, config.arguments);
  EXPECT_EQ(unit->config.startType, config.startType);
  EXPECT_EQ(unit->config.waitHintMs, config.waitHintMs);
  EXPECT_EQ(unit->config.account, "nobody");
}

TEST(ServiceUnitTest, AUnitWithoutCommandIsNoService) {
  // A unit with no ExecStart is not a service; a unit with one but no User line reads back with
  // the account "LocalSystem".
  EXPECT_FALSE(ParseServiceUnit("[Unit]\nDescription=x\n[Service]\nType=simple\n"));
  EXPECT_EQ(ParseServiceUnit("[Service]\nExecStart=/bin/true\n")->config.account, "LocalSystem");
}

}  // namespace
}  // namespace quenlar
