/*
 * Tests TMemIniFile on real files: case-insensitive names, typed reads that fall back on bad or
 * out-of-range text, load errors naming file and line, rewrites that keep unknown content and
 * order, and the choice between single-byte and UTF-8 encodings.
 */
#include "config/ini_file.h"

#include "config_fixture.h"

namespace quenlar {
namespace {

using IniFileTest = ConfigTest;

// Spaces around the '=' and at the ends of a value are trimmed. "0x1F" reads as 31 and "0,25" as
// 0.25, while "abc" gives the fallback for both numeric readers.
TEST_F(IniFileTest, NamesMatchWithoutCaseAndValuesReadByType) {
  WriteFile("a.ini",
            "; comment\r\n[sectmain]\r\nVERBOSE = 1\r\nSize=0x1F\r\nRatio=0,25\r\n"
            "Bad=abc\r\nName=  spaced out \r\n");
  TMemIniFile ini(DataPath("a.ini"));
  EXPECT_TRUE(ini.ReadBool("SectMain", "Verbose", false));
  EXPECT_EQ(ini.ReadInteger("SECTMAIN", "size", 0), 31);
  EXPECT_DOUBLE_EQ(ini.ReadFloat("SectMain", "Ratio", 1), 0.25);
  EXPECT_DOUBLE_EQ(ini.ReadFloat("SectMain", "Bad", 7.5), 7.5);
  EXPECT_EQ(ini.ReadInteger("SectMain", "Bad", 42), 42);
  EXPECT_EQ(ini.ReadString("SectMain", "Name", ""), "spaced out");
  EXPECT_EQ(ini.ReadString("SectMain", "Missing", "dflt"), "dflt");
  EXPECT_FALSE(ini.ValueExists("Other", "Verbose"));
}

// Both 32-bit limits read exactly. 4294967297 is 2^32+1 and would wrap to 1 if truncated, so it
// and its hex and negative neighbours must give the fallback instead.
TEST_F(IniFileTest, IntegersBeyondThe32BitRangeReadAsTheFallback) {
  WriteFile("a.ini",
            "[SectMain]\r\nTop=2147483647\r\nBottom=-2147483648\r\nWrap=4294967297\r\n"
            "Below=-2147483649\r\nHexWrap=0x100000001\r\n");
  TMemIniFile ini(DataPath("a.ini"));
  EXPECT_EQ(ini.ReadInteger("SectMain", "Top", 0), 2147483647);
  EXPECT_EQ(ini.ReadInteger("SectMain", "Bottom", 0), -2147483647 - 1);
  EXPECT_EQ(ini.ReadInteger("SectMain", "Wrap", 10), 10);
  EXPECT_EQ(ini.ReadInteger("SectMain", "Below", 10), 10);
  EXPECT_EQ(ini.ReadInteger("SectMain", "HexWrap", 10), 10);
}

// Each case gives the line at fault: a line without '=', a key before any section, an unclosed
// bracket, an empty key name and a NUL byte. The last string is built with length 18 so that the
// embedded '\0' is kept.
TEST_F(IniFileTest, MalformedLinesNameTheFileAndLine) {
  struct Case {
    std::string text;
    int line;
  };
  const Case cases[] = {
      {"[SectMain]\r\nVerbose=1\r\nthis is not a key\r\n", 3},
      {"Verbose=1\r\n[SectMain]\r\n", 1},
      {"[SectMain\r\nVerbose=1\r\n", 1},
      {"[SectMain]\r\n=1\r\n", 2},
      {std::string("[SectMain]\r\nA=1\0\r\n", 18), 2},
  };
  for (const auto& c : cases) {
    WriteFile("bad.ini", c.text);
    try {
      TMemIniFile ini(DataPath("bad.ini"));
      ADD_FAILURE() << "no error for: " << c.text;
    } catch (const EIniFileError& error) {
      std::string message = error.Message();
      EXPECT_NE(message.find(DataPath("bad.ini")), std::string::npos) << message;
      EXPECT_NE(message.find("line " + std::to_string(c.line)), std::string::npos) << message;
    }
  }
}

// The changed value is replaced in place, the new key goes at the end of its section before the
// blank line, and the new section is added at the end of the file. The CRLF inside a value becomes
// two spaces so that it cannot split the line.
TEST_F(IniFileTest, RewritingKeepsUnknownContentAndOrder) {
  std::string original =
      "; kept\r\n[SectMain]\r\nVerbose=0\r\nUnknownKey=stays\r\n\r\n[Custom]\r\nX=1\r\n";
  WriteFile("k.ini", original);
  TMemIniFile ini(DataPath("k.ini"));
  ini.WriteBool("SectMain", "Verbose", true);
  ini.WriteString("SectMain", "NewKey", "v");
  ini.WriteString("Added", "A", "line\r\nbreak");
  ini.UpdateFile();
  EXPECT_EQ(ReadFile("k.ini"),
            "; kept\r\n[SectMain]\r\nVerbose=1\r\nUnknownKey=stays\r\nNewKey=v\r\n\r\n"
            "[Custom]\r\nX=1\r\n[Added]\r\nA=line  break\r\n");
}

// A file without a BOM is read as single-byte text, so \xE9 becomes é, and a BOM marks UTF-8.
// Writing uses single bytes while every character fits and switches to BOM-prefixed UTF-8 once one
// does not; earlier values still read back.
TEST_F(IniFileTest, EncodingsOfTheWindowsProductAndOurOwnBothLoad) {
  WriteFile("ansi.ini", "[S]\r\nName=Caf\xE9\r\n");
  EXPECT_EQ(TMemIniFile(DataPath("ansi.ini")).ReadString("S", "Name", ""), "Caf\u00E9");
  WriteFile("bom.ini", "\xEF\xBB\xBF[S]\r\nName=\u65E5\r\n");
  EXPECT_EQ(TMemIniFile(DataPath("bom.ini")).ReadString("S", "Name", ""), "\u65E5");

  TMemIniFile out(DataPath("out.ini"));
  out.WriteString("S", "Name", "Caf\u00E9");
  out.UpdateFile();
  EXPECT_EQ(ReadFile("out.ini"), "[S]\r\nName=Caf\xE9\r\n");  // single-byte where possible
  out.WriteString("S", "Other", "\u65E5");
  out.UpdateFile();
  EXPECT_EQ(ReadFile("out.ini").substr(0, 3), "\xEF\xBB\xBF");
  EXPECT_EQ(TMemIniFile(DataPath("out.ini")).ReadString("S", "Name", ""), "Caf\u00E9");
}

// A file-less instance works in memory. EraseSection matches without case and leaves other
// sections alone.
TEST_F(IniFileTest, EraseSectionRemovesEveryKey) {
  TMemIniFile ini;
  ini.WriteString("Domains", "Domains0", "A");
  ini.WriteString("Other", "K", "v");
  ini.EraseSection("DOMAINS");
  EXPECT_FALSE(ini.SectionExists("Domains"));
  EXPECT_TRUE(ini.SectionExists("Other"));
}

}  // namespace
}  // namespace quenlar
