/*
 * Checks the .reg text parser, the hive builder and the formatter. ParseRegText turns text into a
 * TRegFile of keys and values, each carrying its line, or throws ERegistryException naming the
 * file and line. BuildHive folds a parsed file into a THiveKey tree under one root name and
 * refuses what a hive cannot hold. FormatRegValue, FormatHive and FormatKeyExport turn values and
 * trees back into text. The round-trip test chains all three and expects the rebuilt tree to
 * format to the same text.
 */
#include "platform/registry/hive_format.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/registry/hive_key.h"
#include "platform/registry/key_path.h"
#include "util/text_encoding.h"

namespace quenlar {
namespace {

const std::string kHeader = "Windows Registry Editor Version 5.00\r\n\r\n";

// Callers pass std::string literals with the s suffix. A plain literal turned into a string_view
// would stop at its first zero and drop the terminators the cases expect.
TRegValue Value(TRegDataType type, std::string_view bytes) {
  return {type, std::vector<std::uint8_t>(bytes.begin(), bytes.end())};
}

// The one value of a file made of the header, one key line and `valueLine`.
TRegFileValue ParseOneValue(const std::string& valueLine) {
  // EXPECT rather than ASSERT, since ASSERT cannot return a value. If a count is wrong, at()
  // throws std::out_of_range and gtest reports a failure instead of reading past the end.
  TRegFile file =
      ParseRegText(kHeader + "[HKEY_LOCAL_MACHINE\\K]\r\n" + valueLine + "\r\n", "t.reg");
  EXPECT_EQ(file.keys.size(), 1u);
  EXPECT_EQ(file.keys.at(0).values.size(), 1u);
  return file.keys.at(0).values.at(0);
}

struct ValueCase {
  const char* line;
  const char* name;
  TRegValue expected;
};

TEST(RegTextParse, EveryValueForm) {
  using namespace std::string_literals;
  // Strings come back as UTF-8 with one terminating zero. A dword is four little-endian bytes:
  // dword:0000000a gives 0a 00 00 00, and dword:1 is padded to four bytes. hex(1), hex(2) and
  // hex(7) data is UTF-16LE turned into UTF-8, and a surrogate pair becomes one four-byte
  // sequence. The other types keep their bytes unchanged; a two-byte hex(4) is not padded, and an
  // unknown type number is kept.
  const ValueCase cases[] = {
      {R"("a"="text")", "a", Value(TRegDataType::String, "text\0"s)},
      {R"("a"="")", "a", Value(TRegDataType::String, "\0"s)},
      {R"("a"="C:\\dir\\")", "a", Value(TRegDataType::String, "C:\\dir\\\0"s)},
      {R"("a"="say \"hi\"")", "a", Value(TRegDataType::String, "say \"hi\"\0"s)},
      {R"("a"="tab	inside")", "a", Value(TRegDataType::String, "tab\tinside\0"s)},
      {R"("a"="grüße")", "a", Value(TRegDataType::String, "grüße\0"s)},
      {R"(@="default")", "", Value(TRegDataType::String, "default\0"s)},
      {R"("we = ird \"name\""="x")", "we = ird \"name\"", Value(TRegDataType::String, "x\0"s)},
      {R"(  "a" = "spaced"  )", "a", Value(TRegDataType::String, "spaced\0"s)},
      {R"("a"=dword:0000000a)", "a", Value(TRegDataType::Integer, "\x0a\0\0\0"s)},
      {R"("a"=dword:FFFFFFFE)", "a", Value(TRegDataType::Integer, "\xfe\xff\xff\xff"s)},
      {R"("a"=dword:1)", "a", Value(TRegDataType::Integer, "\x01\0\0\0"s)},
      {R"("a"=hex:01,02,ff)", "a", Value(TRegDataType::Binary, "\x01\x02\xff"s)},
      {R"("a"=hex:)", "a", Value(TRegDataType::Binary, "")},
      {R"("a"=hex: 01 , 2 ,)", "a", Value(TRegDataType::Binary, "\x01\x02"s)},
      {R"("a"=hex(0):)", "a", Value(TRegDataType::None, "")},
      {R"("a"=hex(0):ab)", "a", Value(TRegDataType::None, "\xab"s)},
      {R"("a"=hex(1):e9,00,00,00)", "a", Value(TRegDataType::String, "é\0"s)},
      {R"("a"=hex(2):25,00,41,00,25,00,00,00)", "a", Value(TRegDataType::ExpandString, "%A%\0"s)},
      {R"("a"=hex(7):61,00,00,00,62,00,00,00,00,00)", "a",
       Value(TRegDataType::MultiString, "a\0b\0\0"s)},
      {R"("a"=hex(7):3d,d8,00,de,00,00,00,00)", "a",
       Value(TRegDataType::MultiString, "\xF0\x9F\x98\x80\0\0"s)},
      {R"("a"=hex(3):01)", "a", Value(TRegDataType::Binary, "\x01"s)},
      {R"("a"=hex(4):01,02)", "a", Value(TRegDataType::Integer, "\x01\x02"s)},
      {R"("a"=hex(5):00,00,00,01)", "a", Value(TRegDataType::IntegerBigEndian, "\0\0\0\x01"s)},
      {R"("a"=hex(6):41,00)", "a", Value(TRegDataType::Link, "A\0"s)},
      {R"("a"=hex(8):01)", "a", Value(TRegDataType::ResourceList, "\x01"s)},
      {R"("a"=hex(9):02)", "a", Value(TRegDataType::FullResourceDescriptor, "\x02"s)},
      {R"("a"=hex(a):03)", "a", Value(TRegDataType::ResourceRequirementsList, "\x03"s)},
      {R"("a"=hex(b):01,00,00,00,00,00,00,80)", "a",
       Value(TRegDataType::QWord, "\x01\0\0\0\0\0\0\x80"s)},
      {R"("a"=hex(ffff0000):01)", "a", Value(static_cast<TRegDataType>(0xffff0000u), "\x01"s)},
  };
  // ASSERT on has_value returns from the whole test, so a line parsed as a removal stops the
  // remaining cases instead of dereferencing an empty optional.
  for (const ValueCase& c : cases) {
    SCOPED_TRACE(c.line);
    TRegFileValue value = ParseOneValue(c.line);
    EXPECT_EQ(value.name, c.name);
    ASSERT_TRUE(value.value.has_value());
    EXPECT_EQ(value.value->type, c.expected.type);
    EXPECT_EQ(value.value->data, c.expected.data);
  }
}

TEST(RegTextParse, RemovalsAndKeys) {
  TRegFile file = ParseRegText(kHeader +
                                   "; a comment\r\n"
                                   "[-HKEY_LOCAL_MACHINE\\Gone]\r\n"
                                   "\r\n"
                                   "[HKEY_CURRENT_USER\\\\Software\\\\X]]\r\n"
                                   "\"old\"=-\r\n"
                                   "@ = -\r\n",
                               "t.reg");
  ASSERT_EQ(file.keys.size(), 2u);
  EXPECT_TRUE(file.keys[0].remove);
  EXPECT_EQ(file.keys[0].path, "HKEY_LOCAL_MACHINE\\Gone");
  EXPECT_EQ(file.keys[0].line, 4);
  EXPECT_FALSE(file.keys[1].remove);
  EXPECT_EQ(file.keys[1].path, "HKEY_CURRENT_USER\\\\Software\\\\X]");
  ASSERT_EQ(file.keys[1].values.size(), 2u);
  EXPECT_EQ(file.keys[1].values[0].name, "old");
  EXPECT_FALSE(file.keys[1].values[0].value.has_value());
  EXPECT_EQ(file.keys[1].values[1].name, "");
  EXPECT_FALSE(file.keys[1].values[1].value.has_value());
  EXPECT_EQ(file.keys[1].values[1].line, 8);
}

TEST(RegTextParse, ContinuedLinesJoinAndKeepLineNumbers) {
  // CRLF, LF and a lone CR each end a line, and all three give the same values and line numbers.
  for (const char* eol : {"\r\n", "\n", "\r"}) {
    SCOPED_TRACE(testing::PrintToString(eol));
    std::string e = eol;
    std::string text = "Windows Registry Editor Version 5.00" + e + e + "[HKEY_LOCAL_MACHINE\\K]" +
                       e +                          // line 3
                       "\"a\"=hex:01,02,\\" + e +   // line 4
                       "  03,04,\\  " + e +         // line 5, blanks after the backslash
                       "\t05" + e +                 // line 6
                       "\"path\"=\"C:\\\\\"" + e +  // line 7: ends in an escaped backslash
                       "\"b\"=dword:00000001" + e;  // line 8
    TRegFile file = ParseRegText(text, "t.reg");
    ASSERT_EQ(file.keys.size(), 1u);
    const auto& values = file.keys[0].values;
    ASSERT_EQ(values.size(), 3u);
    EXPECT_EQ(values[0].value->data, (std::vector<std::uint8_t>{1, 2, 3, 4, 5}));
    EXPECT_EQ(values[0].line, 4);
    EXPECT_EQ(values[1].name, "path");
    EXPECT_EQ(values[1].value->data, (std::vector<std::uint8_t>{'C', ':', '\\', 0}));
    EXPECT_EQ(values[1].line, 7);
    EXPECT_EQ(values[2].line, 8);
  }
}

// Plain UTF-8, UTF-8 with a byte order mark, and UTF-16LE with its mark must all give the same key
// path and value bytes.
TEST(RegTextParse, AcceptsByteOrderMarksAndUtf16) {
  std::string body = kHeader + "[HKEY_LOCAL_MACHINE\\Schlüssel]\r\n\"n\"=\"wert é 😀\"\r\n";
  const std::string inputs[] = {
      body,
      "\xEF\xBB\xBF" + body,
      "\xFF\xFE" + Utf8ToUtf16Le(body),
  };
  for (const std::string& input : inputs) {
    TRegFile file = ParseRegText(input, "t.reg");
    ASSERT_EQ(file.keys.size(), 1u);
    EXPECT_EQ(file.keys[0].path, "HKEY_LOCAL_MACHINE\\Schlüssel");
    ASSERT_EQ(file.keys[0].values.size(), 1u);
    std::string expected = "wert é 😀";
    expected += '\0';
    EXPECT_EQ(std::string(file.keys[0].values[0].value->data.begin(),
                          file.keys[0].values[0].value->data.end()),
              expected);
  }
}

struct MalformedCase {
  std::string text;
  std::string expected;  // part of the message, including the line
};

TEST(RegTextParse, MalformedTextNamesFileAndLine) {
  const std::string key = "[HKEY_LOCAL_MACHINE\\K]\r\n";  // line 3
  const MalformedCase cases[] = {
      {"REGEDIT4\r\n", "bad.reg:1: expected the header line"},
      {"", "bad.reg: not a registry file"},
      {kHeader + key + "\"a\"=\"open\r\n", "bad.reg:4: unterminated quoted text"},
      {kHeader + key + "\"a\"=\"x\\q\"\r\n", "bad.reg:4: invalid escape sequence '\\q'"},
      {kHeader + key + "\"a\"=\"x\" tail\r\n", "bad.reg:4: unexpected text after the closing"},
      {kHeader + key + "\"a\"=dword:123456789\r\n", "bad.reg:4: a dword needs"},
      {kHeader + key + "\"a\"=dword:xyz\r\n", "bad.reg:4: a dword needs"},
      {kHeader + key + "\"a\"=dword:\r\n", "bad.reg:4: a dword needs"},
      {kHeader + key + "\"a\"=hex:0g\r\n", "bad.reg:4: invalid byte '0g'"},
      {kHeader + key + "\"a\"=hex:123\r\n", "bad.reg:4: invalid byte '123'"},
      {kHeader + key + "\"a\"=hex:01,,02\r\n", "bad.reg:4: missing byte"},
      {kHeader + key + "\"a\"=hex(2):41\r\n", "bad.reg:4: UTF-16 text data with an odd"},
      {kHeader + key + "\"a\"=hex(zz):00\r\n", "bad.reg:4: expected 'hex:'"},
      {kHeader + key + "\"a\"=hex01\r\n", "bad.reg:4: expected 'hex:'"},
      {kHeader + key + "\"a\"=bogus\r\n", "bad.reg:4: unrecognised value data"},
      {kHeader + key + "\"a\"\r\n", "bad.reg:4: expected '='"},
      {kHeader + key + "garbage\r\n", "bad.reg:4: unrecognised line"},
      {kHeader + "\"a\"=\"x\"\r\n", "bad.reg:3: value line before the first key"},
      {kHeader + "[HKEY_LOCAL_MACHINE\\K\r\n", "bad.reg:3: key line without a closing"},
      {kHeader + "[]\r\n", "bad.reg:3: empty key name"},
      {kHeader + "[-HKEY_LOCAL_MACHINE\\K]\r\n\"a\"=\"x\"\r\n", "bad.reg:4: value line under"},
      {kHeader + key + "\"a\"=\"\xC3\x28\"\r\n", "bad.reg:4: the line is not valid UTF-8"},
      {kHeader + key + std::string("\"a\"=\"x\0y\"\r\n", 12), "bad.reg:4: zero character"},
      // The error is on the line where the continued line starts.
      {kHeader + key + "\"a\"=hex:01,\\\r\n  02,\\\r\n  zz\r\n\"b\"=1\r\n",
       "bad.reg:4: invalid byte 'zz'"},
      {kHeader + key + "\"a\"=hex:01,\\\r\n  02,\\\r\n  03\r\n\"b\"=1\r\n",
       "bad.reg:7: unrecognised value data"},
      {"\xFE\xFF", "bad.reg: UTF-16 big-endian"},
      {"\xFF\xFE\x41", "bad.reg: UTF-16 text with an odd number"},
  };
  // A parse that returns is a failure, and any exception other than ERegistryException escapes the
  // loop and fails the test.
  for (const MalformedCase& c : cases) {
    SCOPED_TRACE(c.text);
    try {
      ParseRegText(c.text, "bad.reg");
      ADD_FAILURE() << "accepted";
    } catch (const ERegistryException& error) {
      EXPECT_NE(std::string(error.what()).find(c.expected), std::string::npos) << error.what();
    }
  }
}

// The name of a key `depth` levels below HKEY_LOCAL_MACHINE.
std::string KeyOfDepth(std::size_t depth) {
  // KeyOfDepth(2) gives HKEY_LOCAL_MACHINE\k\k; the root itself is depth 0.
  std::string path = "HKEY_LOCAL_MACHINE";
  for (std::size_t i = 0; i < depth; ++i) path += "\\k";
  return path;
}

// The depth counts the names below the root key; the refusal names the key's own line.
TEST(RegTextParse, KeysNestAtMost512LevelsBelowTheRoot) {
  // A key exactly kMaxKeyDepth deep both parses and builds, and Find reaches it with that many
  // names.
  const std::string atLimit = KeyOfDepth(kMaxKeyDepth);
  TRegFile file = ParseRegText(kHeader + "[" + atLimit + "]\r\n", "t.reg");
  ASSERT_EQ(file.keys.size(), 1u);
  THiveKey root;
  BuildHive(file, "HKEY_LOCAL_MACHINE", "t.reg", root);
  EXPECT_NE(root.Find(std::vector<std::string>(kMaxKeyDepth, "k")), nullptr);

  for (std::size_t depth : {kMaxKeyDepth + 1, std::size_t{600}}) {
    SCOPED_TRACE(depth);
    std::string text =
        kHeader + "[HKEY_LOCAL_MACHINE\\A]\r\n\"v\"=\"1\"\r\n\r\n[" + KeyOfDepth(depth) + "]\r\n";
    try {
      ParseRegText(text, "t.reg");
      ADD_FAILURE() << "accepted";
    } catch (const ERegistryException& error) {
      EXPECT_EQ(error.Message(), "t.reg:6: key nested deeper than 512 levels");
    }
  }
}

bool HasControlBytes(std::string_view text) {
  for (char c : text) {
    // The unsigned cast lets bytes from 0x80 up pass, so escaped C1 controls, which are two-byte
    // UTF-8, are covered by the expected text and IsValidUtf8.
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return true;
  }
  return false;
}

struct TEchoCase {
  const char* what;
  std::string text;      // the file
  std::string fileName;  // as given to the parser
  std::string expected;  // the whole message
};

// An error quotes a bad token, key or file name cut short at a character boundary, with its
// control characters escaped: a hostile file never comes back whole nor drives a terminal.
TEST(RegTextParse, ErrorsEchoHostileValuesCutAndEscaped) {
  const std::string key = "[HKEY_LOCAL_MACHINE\\K]\r\n";  // line 3
  const std::string umlauts = "\xC3\xBC";                 // one two-byte character
  std::string manyUmlauts;
  // With the z the token is 81 bytes. A 64-byte cut would split a character, so 1 + 2·31 = 63
  // bytes are kept.
  for (int i = 0; i < 40; ++i) manyUmlauts += umlauts;
  std::string cutUmlauts;  // "z" and 31 characters: the 64th byte would split the 32nd
  for (int i = 0; i < 31; ++i) cutUmlauts += umlauts;
  // Tokens over 64 bytes are cut and followed by three dots. In the four-kilobyte case the valid
  // 01 comes first and only the q run is echoed. Control bytes show as \x and two uppercase hex
  // digits. A bad escape sequence shows its backslash and then the escaped character.
  const TEchoCase cases[] = {
      {"megabyte token", kHeader + key + "\"a\"=hex:" + std::string(1 << 20, 'z') + "\r\n", "t.reg",
       "t.reg:4: invalid byte '" + std::string(64, 'z') + "...' in hexadecimal data"},
      {"four kilobyte token", kHeader + key + "\"a\"=hex:01," + std::string(4096, 'q') + "\r\n",
       "t.reg", "t.reg:4: invalid byte '" + std::string(64, 'q') + "...' in hexadecimal data"},
      {"cut inside a character", kHeader + key + "\"a\"=hex:z" + manyUmlauts + "\r\n", "t.reg",
       "t.reg:4: invalid byte 'z" + cutUmlauts + "...' in hexadecimal data"},
      {"control characters in a token", kHeader + key + "\"a\"=hex:\x1B\x07\r\n", "t.reg",
       "t.reg:4: invalid byte '\\x1B\\x07' in hexadecimal data"},
      {"C1 control in a token", kHeader + key + "\"a\"=hex:\xC2\x9B\r\n", "t.reg",
       "t.reg:4: invalid byte '\\xC2\\x9B' in hexadecimal data"},
      {"escape of a control character", kHeader + key + "\"a\"=\"x\\\x1B[2J\"\r\n", "t.reg",
       "t.reg:4: invalid escape sequence '\\\\x1B'"},
      {"escape of a multi-byte character", kHeader + key + "\"a\"=\"x\\" + umlauts + "\"\r\n",
       "t.reg", "t.reg:4: invalid escape sequence '\\" + umlauts + "'"},
      {"control characters in the file name", "REGEDIT4\r\n", "evil\x1B]0;title\x07.reg",
       "evil\\x1B]0;title\\x07.reg:1: expected the header line "
       "'Windows Registry Editor Version 5.00'"},
  };
  for (const TEchoCase& c : cases) {
    SCOPED_TRACE(c.what);
    try {
      ParseRegText(c.text, c.fileName);
      ADD_FAILURE() << "accepted";
    } catch (const ERegistryException& error) {
      // The message must match exactly and hold no raw control byte and no broken UTF-8.
      EXPECT_EQ(error.Message(), c.expected);
      EXPECT_FALSE(HasControlBytes(error.Message()));
      EXPECT_TRUE(IsValidUtf8(error.Message()));
    }
  }
}

TEST(HiveBuild, AForeignKeyIsEchoedCutAndEscaped) {
  std::string path = "HKEY_CURRENT_USER\\\x1B[31m" + std::string(4000, 'k');
  THiveKey root;
  try {
    BuildHive(ParseRegText(kHeader + "[" + path + "]\r\n", "h.reg"), "HKEY_LOCAL_MACHINE", "h.reg",
              root);
    ADD_FAILURE() << "accepted";
  } catch (const ERegistryException& error) {
    // HKEY_CURRENT_USER and its backslash are 18 bytes, ESC is 1 and [31m is 4, so 41 k's make the
    // 64 bytes kept. The escaping comes after the cut.
    EXPECT_EQ(error.Message(), "h.reg:3: key 'HKEY_CURRENT_USER\\\\x1B[31m" + std::string(41, 'k') +
                                   "...' lies outside HKEY_LOCAL_MACHINE");
  }
}

TEST(HiveBuild, RefusesPatchesAndForeignKeys) {
  // A hive file may only add. Removal keys and =- values are refused, as is any key outside the
  // given root name, the HKLM abbreviation included.
  const MalformedCase cases[] = {
      {kHeader + "[-HKEY_LOCAL_MACHINE\\K]\r\n", "h.reg:3: a hive file cannot remove keys"},
      {kHeader + "[HKEY_LOCAL_MACHINE\\K]\r\n\"a\"=-\r\n", "h.reg:4: a hive file cannot remove"},
      {kHeader + "[HKEY_CURRENT_USER\\K]\r\n", "h.reg:3: key 'HKEY_CURRENT_USER\\K' lies outside"},
      {kHeader + "[HKLM\\K]\r\n", "h.reg:3: key 'HKLM\\K' lies outside"},
  };
  for (const MalformedCase& c : cases) {
    SCOPED_TRACE(c.text);
    THiveKey root;
    try {
      BuildHive(ParseRegText(c.text, "h.reg"), "HKEY_LOCAL_MACHINE", "h.reg", root);
      ADD_FAILURE() << "accepted";
    } catch (const ERegistryException& error) {
      EXPECT_NE(std::string(error.what()).find(c.expected), std::string::npos) << error.what();
    }
  }
}

// Key and value names match without regard to case, the root included. The first spelling is kept,
// so the key stays Zorvak and the value stays A, while the later a overwrites its data with 2 and
// a zero.
TEST(HiveBuild, MergesKeysWithoutCaseAndKeepsFirstSpelling) {
  THiveKey root;
  BuildHive(
      ParseRegText(kHeader +
                       "[hkey_local_machine\\Software\\Zorvak]\r\n\"A\"=\"1\"\r\n"
                       "[HKEY_LOCAL_MACHINE\\SOFTWARE\\zorvak]\r\n\"a\"=\"2\"\r\n\"B\"=\"3\"\r\n",
                   "h.reg"),
      "HKEY_LOCAL_MACHINE", "h.reg", root);
  ASSERT_EQ(root.ChildNames(), std::vector<std::string>{"Software"});
  const THiveKey* key = root.Find({"software", "ZORVAK"});
  ASSERT_NE(key, nullptr);
  EXPECT_EQ(key->Name(), "Zorvak");
  EXPECT_EQ(key->ValueNames(), (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(key->Value("a")->data, (std::vector<std::uint8_t>{'2', 0}));
}

struct FormatCase {
  const char* name;
  TRegValue value;
  const char* expected;
};

TEST(RegTextFormat, EveryValueForm) {
  using namespace std::string_literals;
  // A string holding CR and LF, lacking its terminator or with an inner zero is written as hex(1)
  // in UTF-16LE. dword: needs exactly four bytes, so two bytes go out as hex(4). The empty name
  // becomes @, and quotes and backslashes are escaped.
  const FormatCase cases[] = {
      {"a", Value(TRegDataType::String, "text\0"s), R"("a"="text")"},
      {"", Value(TRegDataType::String, "d\0"s), R"(@="d")"},
      {"q\"\\", Value(TRegDataType::String, "C:\\\"x\"\0"s), R"("q\"\\"="C:\\\"x\"")"},
      {"a", Value(TRegDataType::String, "two\r\nlines\0"s),
       R"("a"=hex(1):74,00,77,00,6f,00,0d,00,0a,00,6c,00,69,00,6e,00,65,00,73,00,00,00)"},
      {"a", Value(TRegDataType::String, "no end"s),
       R"("a"=hex(1):6e,00,6f,00,20,00,65,00,6e,00,64,00)"},
      {"a", Value(TRegDataType::String, "a\0b\0"s), R"("a"=hex(1):61,00,00,00,62,00,00,00)"},
      {"a", Value(TRegDataType::Integer, "\x0a\0\0\0"s), R"("a"=dword:0000000a)"},
      {"a", Value(TRegDataType::Integer, "\x0a\0"s), R"("a"=hex(4):0a,00)"},
      {"a", Value(TRegDataType::Binary, "\x01\xab"s), R"("a"=hex:01,ab)"},
      {"a", Value(TRegDataType::Binary, ""), R"("a"=hex:)"},
      {"a", Value(TRegDataType::None, ""), R"("a"=hex(0):)"},
      {"a", Value(TRegDataType::ExpandString, "%A%\0"s), R"("a"=hex(2):25,00,41,00,25,00,00,00)"},
      {"a", Value(TRegDataType::MultiString, "é\0\0"s), R"("a"=hex(7):e9,00,00,00,00,00)"},
      {"a", Value(TRegDataType::QWord, "\x01\0\0\0\0\0\0\x80"s),
       R"("a"=hex(b):01,00,00,00,00,00,00,80)"},
      {"a", Value(TRegDataType::IntegerBigEndian, "\0\0\0\x01"s), R"("a"=hex(5):00,00,00,01)"},
  };
  for (const FormatCase& c : cases) {
    EXPECT_EQ(FormatRegValue(c.name, c.value), c.expected);
  }
}

TEST(RegTextFormat, LongDataWrapsLikeRegedit) {
  // 100 bytes at three characters each (two hex digits and a comma) need about 300 characters,
  // more than three 80-column lines. After the last line end equals the size, so start passes it
  // and the loop stops.
  TRegValue value{TRegDataType::Binary, std::vector<std::uint8_t>(100, 0xab)};
  std::string text = FormatRegValue("data", value);
  std::size_t lines = 0;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find("\r\n", start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    EXPECT_LE(line.size(), 80u) << line;
    if (end != text.size()) {
      EXPECT_EQ(line.back(), '\\') << line;
    }
    if (lines > 0) {
      EXPECT_EQ(line.substr(0, 3), "  a");
    }
    ++lines;
    start = end + 2;
  }
  EXPECT_GT(lines, 3u);
  // The first LF must be the one in the first CRLF.
  EXPECT_EQ(text.find("\n"), text.find("\r\n") + 1);
}

TEST(RegTextFormat, HiveOrderParentsFirstAndValuesAsSet) {
  THiveKey root;
  root.Create({"Software", "zeta"});
  THiveKey& alpha = root.Create({"Software", "Alpha"});
  alpha.SetValue("second", Value(TRegDataType::String, std::string("2\0", 2)));
  alpha.SetValue("first", Value(TRegDataType::String, std::string("1\0", 2)));
  root.Create({"Software", "Alpha", "Child"});
  root.Create({"Hardware"});
  // No line is written for the root. Each key comes before its children, and siblings are sorted:
  // Hardware before Software, Alpha and Child before zeta. Values keep their set order.
  EXPECT_EQ(FormatHive(root, "HKEY_LOCAL_MACHINE"),
            "Windows Registry Editor Version 5.00\r\n\r\n"
            "[HKEY_LOCAL_MACHINE\\Hardware]\r\n\r\n"
            "[HKEY_LOCAL_MACHINE\\Software]\r\n\r\n"
            "[HKEY_LOCAL_MACHINE\\Software\\Alpha]\r\n\"second\"=\"2\"\r\n\"first\"=\"1\"\r\n\r\n"
            "[HKEY_LOCAL_MACHINE\\Software\\Alpha\\Child]\r\n\r\n"
            "[HKEY_LOCAL_MACHINE\\Software\\zeta]\r\n\r\n");
}

TEST(RegTextFormat, RoundTripKeepsEveryValue) {
  using namespace std::string_literals;
  THiveKey root;
  root.SetValue("root value", Value(TRegDataType::String, "at the root\0"s));
  THiveKey& key = root.Create({"Software", "Zorvak Software", "Ünïcode [key]"});
  std::string huge(1024 * 1024, 'x');
  // 1 + i % 31 gives bytes 1 to 31, so every 997th byte is a control character and the only zero
  // is the terminator appended after.
  for (std::size_t i = 0; i < huge.size(); i += 997) huge[i] = static_cast<char>(1 + i % 31);
  huge += '\0';
  const TNamedRegValue values[] = {
      {"", Value(TRegDataType::String, "default\0"s)},
      {"quote\"back\\slash", Value(TRegDataType::String, "\"\\\0"s)},
      {"tab\tname", Value(TRegDataType::String, "tab\there\0"s)},
      {"controls", Value(TRegDataType::String, "\x01\x1f\r\n\x7f end\0"s)},
      {"huge", Value(TRegDataType::String, huge)},
      {"int", Value(TRegDataType::Integer, "\xff\xff\xff\xff"s)},
      {"short int", Value(TRegDataType::Integer, "\x01"s)},
      {"bin", Value(TRegDataType::Binary, std::string(300, '\x5a'))},
      {"none", Value(TRegDataType::None, "")},
      {"expand", Value(TRegDataType::ExpandString, "%SystemRoot%\\x\0"s)},
      {"multi", Value(TRegDataType::MultiString, "a\0bé\0\0"s)},
      {"qword", Value(TRegDataType::QWord, "\1\2\3\4\5\6\7\x08"s)},
      {"big endian", Value(TRegDataType::IntegerBigEndian, "\0\0\0\1"s)},
      {"link", Value(TRegDataType::Link, "\0\1"s)},
      {"type 1000", Value(static_cast<TRegDataType>(1000), "\x42"s)},
      {"emoji 😀", Value(TRegDataType::String, "😀\0"s)},
  };
  for (const TNamedRegValue& value : values) key.SetValue(value.name, value.value);

  std::string text = FormatHive(root, "HKEY_CURRENT_USER");
  THiveKey back;
  BuildHive(ParseRegText(text, "rt.reg"), "HKEY_CURRENT_USER", "rt.reg", back);
  ASSERT_NE(back.Value("root value"), nullptr);
  // Looked up in another case, but Name must return the spelling that was written.
  const THiveKey* backKey = back.Find({"software", "zorvak software", "Ünïcode [KEY]"});
  ASSERT_NE(backKey, nullptr);
  EXPECT_EQ(backKey->Name(), "Ünïcode [key]");
  // Values must come back in insertion order with equal type and bytes, the short Integer and type
  // 1000 included.
  ASSERT_EQ(backKey->Values().size(), std::size(values));
  for (std::size_t i = 0; i < std::size(values); ++i) {
    SCOPED_TRACE(values[i].name);
    EXPECT_EQ(backKey->Values()[i].name, values[i].name);
    EXPECT_TRUE(backKey->Values()[i].value == values[i].value);
  }
  EXPECT_EQ(FormatHive(back, "HKEY_CURRENT_USER"), text);
}

TEST(RegTextFormat, ExportWritesTheKeyEvenWhenEmpty) {
  THiveKey key;
  key.Create({"Sub"});
  // FormatKeyExport writes the given key's line even without values, while FormatHive of an empty
  // tree writes the header alone.
  EXPECT_EQ(FormatKeyExport(key, "HKEY_USERS\\bob\\Software"),
            "Windows Registry Editor Version 5.00\r\n\r\n"
            "[HKEY_USERS\\bob\\Software]\r\n\r\n"
            "[HKEY_USERS\\bob\\Software\\Sub]\r\n\r\n");
  EXPECT_EQ(FormatHive(THiveKey(), "HKEY_LOCAL_MACHINE"),
            "Windows Registry Editor Version 5.00\r\n\r\n");
}

}  // namespace
}  // namespace quenlar
