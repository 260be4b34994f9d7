// A lab is outside input: its errors quote values, names and file names cut to a short prefix at
// a character boundary, with control characters escaped, so a hostile lab never comes back whole
// in a message nor drives the terminal that shows it.
#include <gtest/gtest.h>

#include <functional>

#include "lab/lab_error.h"
#include "lab/lab_loader.h"
#include "lab/lab_registry_overrides.h"
#include "lab/wmi_override_reader.h"
#include "lab_fixture.h"
#include "platform/registry/hive_key.h"
#include "util/text_encoding.h"

namespace quenlar {
namespace {

// One character taking two bytes in UTF-8, so a cut made by byte count can fall in the middle of
// it. With values cut at 64 bytes, "a" plus 40 copies must come back as "a" plus 31 copies (63
// bytes), because a 32nd copy would end at byte 65. Forty copies alone come back as 32 copies
// (exactly 64 bytes).
const std::string kUmlaut = "\xC3\xBC";  // one two-byte character

// Joins `count` copies of `text`; a count of zero or less gives an empty string.
std::string Repeat(const std::string& text, int count) {
  std::string out;
  for (int i = 0; i < count; ++i) out += text;
  return out;
}

// Replaces only the first occurrence. If `from` is absent, a non-fatal failure names it and the
// text comes back unchanged, so the case then fails on its own checks as well.
std::string Replace(std::string text, const std::string& from, const std::string& to) {
  std::size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

// Loads, merges or reads what a case made, and returns the lab error it raised.
std::optional<ELabError> ErrorOf(const std::function<void()>& action) {
  // Only ELabError is caught; any other exception leaves the test. An action that finishes
  // normally yields nullopt, which the callers' ASSERT_TRUE rejects.
  try {
    action();
  } catch (const ELabError& error) {
    return error;
  }
  return std::nullopt;
}

// Applies to every case on top of its exact-text check: the message is under 400 bytes, is valid
// UTF-8, and holds no byte below 0x20 and no 0x7F.
void ExpectHarmless(const ELabError& error) {
  const std::string& message = error.Message();
  EXPECT_LT(message.size(), 400u) << message;
  EXPECT_TRUE(IsValidUtf8(message)) << message;
  for (char c : message) {
    // ASSERT ends the scan at the first bad byte, so one bad message is reported once and not once
    // per byte.
    ASSERT_FALSE(static_cast<unsigned char>(c) < 0x20 || c == 0x7F) << message;
  }
}

struct TEchoCase {
  const char* what;
  std::string from, to;  // replaced in PC1's file
  // The line number the error must report for the replaced line.
  int line;
  std::string echoed;  // the message after "PC1.ini:LINE: "
};

// Names and sections are cut at 128 bytes of context: "[Hardware] " is 11 bytes, plus 117 k's
// makes 128, and "[" plus 127 H's also makes 128. Values are cut at 64 bytes.
TEST(LabErrorEcho, HostFileValuesAndNamesAreCut) {
  const TEchoCase cases[] = {
      {"value of a 4 KB line", "memory_mb = 2048", "memory_mb = " + std::string(4000, 'x'), 16,
       "[Hardware] memory_mb: not a whole number: \"" + std::string(64, 'x') + "...\""},
      {"cut inside a character", "architecture = x86", "architecture = a" + Repeat(kUmlaut, 40), 17,
       "[Hardware] architecture: \"a" + Repeat(kUmlaut, 31) + "...\" is not one of x86, x64"},
      {"flag of a 4 KB line", "online = yes", "online = " + Repeat(kUmlaut, 2000), 5,
       "[Host] online: not yes or no: \"" + Repeat(kUmlaut, 32) + "...\""},
      {"section name of a 4 KB line", "[Hardware]", "[" + std::string(4000, 'H') + "]", 15,
       "[" + std::string(127, 'H') + "...: unknown section"},
      {"key of a 4 KB line", "memory_mb = 2048", std::string(4000, 'k') + " = 1", 16,
       "[Hardware] " + std::string(117, 'k') + "...: unknown key"},
      {"list item", "chassis = 2, 10", "chassis = 2, " + std::string(1000, '9'), 18,
       "[Hardware] chassis: \"" + std::string(64, '9') +
           "...\" is not a chassis type number from 1 to 255"},
  };
  for (const TEchoCase& c : cases) {
    SCOPED_TRACE(c.what);
    TLabFixture fixture;
    // Each case starts from a fresh fixture, so only one fault is present when LoadLab runs.
    fixture.Write("hosts/PC1.ini", Replace(kFixtureHost1, c.from, c.to));
    auto error = ErrorOf([&] { LoadLab(fixture.Dir()); });
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->Line(), c.line);
    // The message begins with the full path of the host file, then the line number, then the
    // echoed text.
    EXPECT_EQ(error->Message(), (fixture.Dir() / "hosts/PC1.ini").string() + ":" +
                                    std::to_string(c.line) + ": " + c.echoed);
    ExpectHarmless(*error);
  }
}

// Control characters reach a lab only through its .reg overrides (the ini files refuse them);
// the registry parser's message passes through the lab error escaped and cut.
TEST(LabErrorEcho, RegistryOverrideErrorsAreCutAndEscaped) {
  struct TRegCase {
    const char* what;
    std::string fileName;
    std::string shownName;  // as the message shows it
    std::string valueLine;  // line 4
    std::string problem;
  };
  const TRegCase cases[] = {
      {"control characters", "bad.reg", "bad.reg", "\"a\"=hex:\x1B\xC2\x9B",
       "invalid byte '\\x1B\\xC2\\x9B'"},
      {"megabyte token", "bad.reg", "bad.reg", "\"a\"=hex:" + std::string(1 << 20, 'z'),
       "invalid byte '" + std::string(64, 'z') + "...'"},
      {"cut inside a character", "bad.reg", "bad.reg", "\"a\"=hex:z" + Repeat(kUmlaut, 40),
       "invalid byte 'z" + Repeat(kUmlaut, 31) + "...'"},
      {"control characters in the file name", "evil\x1B[31m.reg", "evil\\x1B[31m.reg",
       "\"a\"=hex:zz", "invalid byte 'zz'"},
  };
  for (const TRegCase& c : cases) {
    SCOPED_TRACE(c.what);
    TTempDir dir;
    std::filesystem::path file = dir.Path() / c.fileName;
    // Binary mode keeps the \r\n pairs and raw bytes exactly as written.
    std::ofstream(file, std::ios::binary)
        << "Windows Registry Editor Version 5.00\r\n\r\n[HKEY_LOCAL_MACHINE\\K]\r\n"
        << c.valueLine << "\r\n";
    THiveKey machine, users;
    auto error = ErrorOf([&] { MergeLabRegFile(file, machine, users); });
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->Line(), 4);
    // File() returns the raw path, including its escape byte; only the message text is escaped.
    EXPECT_EQ(error->File(), file);
    EXPECT_EQ(error->Message(), dir.Path().string() + "/" + c.shownName + ":4: " + c.problem +
                                    " in hexadecimal data");
    ExpectHarmless(*error);
  }
}

// Context here is also 128 bytes: "[Win32_Extra] " is 14 bytes, plus 114 P's makes 128, and
// "[Win32_Extra] Name : " is 21 bytes, plus 107 t's makes 128.
TEST(LabErrorEcho, WmiOverrideLinesAreCut) {
  struct TWmiCase {
    const char* what;
    std::string line;  // line 2, after the class section
    std::string echoed;
  };
  const TWmiCase cases[] = {
      {"property of a 4 KB line", std::string(4000, 'P') + " = 1",
       "[Win32_Extra] " + std::string(114, 'P') + "...: not \"Name : type = value\""},
      {"type of a 4 KB line", "Name : " + std::string(4000, 't') + " = 1",
       "[Win32_Extra] Name : " + std::string(107, 't') + "...: \"" + std::string(64, 't') +
           "...\" is not a CIM type"},
      {"value cut inside a character", "Count : uint32 = " + Repeat(kUmlaut, 40),
       "[Win32_Extra] Count : uint32: \"" + Repeat(kUmlaut, 32) + "...\" is not a uint32 value"},
  };
  for (const TWmiCase& c : cases) {
    SCOPED_TRACE(c.what);
    TTempDir dir;
    std::filesystem::path file = dir.Path() / "extra.wmi";
    std::ofstream(file, std::ios::binary) << "[Win32_Extra]\n" << c.line << "\n";
    auto error = ErrorOf([&] { ReadLabWmiFile(file); });
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->Line(), 2);
    EXPECT_EQ(error->Message(), file.string() + ":2: " + c.echoed);
    ExpectHarmless(*error);
  }
}

}  // namespace
}  // namespace quenlar
