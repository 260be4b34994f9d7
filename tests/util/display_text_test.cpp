/*
 * Checks EscapeControlChars and EchoText. EscapeControlChars rewrites control bytes as \xHH with
 * uppercase hex and leaves printable ASCII, backslashes and other non-ASCII bytes as they are.
 * EchoText cuts long text to a byte limit on a character boundary, appends "...", and escapes
 * afterwards. The escaping cases run through a parameterised suite.
 */
#include "util/display_text.h"

#include <gtest/gtest.h>

#include <string>

namespace quenlar {
namespace {

struct EscapeCase {
  std::string input;
  std::string expected;
};

class EscapeControlCharsTest : public ::testing::TestWithParam<EscapeCase> {};

TEST_P(EscapeControlCharsTest, EscapesControlsAndKeepsText) {
  EXPECT_EQ(EscapeControlChars(GetParam().input), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, EscapeControlCharsTest,
                         ::testing::Values(EscapeCase{"plain \\\\HOST\\C$", "plain \\\\HOST\\C$"},
                                           EscapeCase{"\x1b[2Jgone", "\\x1B[2Jgone"},
                                           EscapeCase{"a\rb\nc\td", "a\\x0Db\\x0Ac\\x09d"},
                                           EscapeCase{std::string("nul\0end", 7), "nul\\x00end"},
                                           EscapeCase{"del\x7f", "del\\x7F"},
                                           EscapeCase{"M\xC3\xBCller \xE2\x82\xAC",
                                                      "M\xC3\xBCller \xE2\x82\xAC"},
                                           EscapeCase{"csi\xC2\x9B"
                                                      "2J",
                                                      "csi\\xC2\\x9B2J"},
                                           EscapeCase{"raw\x9b"
                                                      "2J",
                                                      "raw\\x9B2J"},
                                           EscapeCase{"latin1 \xE9t\xE9", "latin1 \xE9t\xE9"}));

TEST(EscapeControlCharsTest, LineBreaksCanBeKeptButNotALoneCarriageReturn) {
  // With the second argument true, CRLF, LF and tab survive, but a CR not followed by LF is
  // escaped, and so is ESC.
  EXPECT_EQ(EscapeControlChars("a\r\nb\nc\td\re\x1b", true), "a\r\nb\nc\td\\x0De\\x1B");
}

TEST(EchoTextTest, ShortTextIsOnlyEscaped) {
  EXPECT_EQ(EchoText("bad\x01value"), "bad\\x01value");
}

TEST(EchoTextTest, LongTextIsCutWithAnEllipsis) {
  std::string text(4096, 'x');
  std::string echoed = EchoText(text, 10);
  // A limit of 10 keeps ten bytes and the "..." comes after them, so the result is 13 bytes.
  EXPECT_EQ(echoed, "xxxxxxxxxx...");
}

TEST(EchoTextTest, CutNeverSplitsACharacter) {
  // "ü" is two bytes; a limit of 4 falls inside the second one.
  std::string text =
      "abc\xC3\xBC"
      "def";
  // A limit of 4 would cut inside the two-byte character, so the cut backs off to 3 bytes. A limit
  // of 5 keeps the character whole.
  EXPECT_EQ(EchoText(text, 4), "abc...");
  EXPECT_EQ(EchoText(text, 5), "abc\xC3\xBC...");
}

TEST(EchoTextTest, ControlCharactersInsideTheLimitAreEscapedAfterCutting) {
  std::string text = "\x1b]0;title\x07" + std::string(100, 'y');
  std::string echoed = EchoText(text, 12);
  // The 12-byte limit counts raw bytes: 10 for the control sequence and 2 'y'. Escaping happens
  // after the cut, so the result is longer than the limit.
  EXPECT_EQ(echoed, "\\x1B]0;title\\x07yy...");
}

}  // namespace
}  // namespace quenlar
