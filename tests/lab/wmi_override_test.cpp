/*
 * Tests ReadLabWmiFile on fixture files of WMI instance overrides. A bracketed section opens one
 * instance, "Name : type = value" lines give it typed properties, and a leading minus marks a
 * removal section. Malformed lines are refused with an ELabError that carries the line number and
 * the section. Each test writes its text to one file in a temporary folder and reads it back.
 */
#include "lab/wmi_override_reader.h"

#include <gtest/gtest.h>

#include <fstream>

#include "lab/lab_error.h"
#include "temp_dir.h"

namespace quenlar {
namespace {

// Every call writes to the same file name, so a second call in one folder replaces the earlier
// text (the stream truncates on open). Binary mode keeps the newlines exactly as written.
std::filesystem::path WriteFile(const TTempDir& dir, const std::string& text) {
  std::filesystem::path path = dir.Path() / "extra.wmi";
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

// A section name repeated later in the file makes a new instance rather than merging with the
// first, which is why two class names give three instances. The ';' line is skipped as a comment.
TEST(WmiOverrideFile, ReadsTypedScalarsArraysAndNulls) {
  TTempDir dir;
  auto instances =
      ReadLabWmiFile(WriteFile(dir,
                               "; odd data for one fixture\n"
                               "[Win32_SystemEnclosure]\n"
                               "ChassisTypes : uint16[] = {2, 10}\n"
                               "SMBIOSAssetTag : string\n"
                               "[Win32_NetworkAdapterConfiguration]\n"
                               "IPAddress : string[] = {\"127.1.0.5\", \"a \\\"b\\\" c\", \"\"}\n"
                               "IPConnectionMetric : uint32 = 10\n"
                               "IPEnabled : boolean = TRUE\n"
                               "Caption : string = \"  padded  \"\n"
                               "Empty : sint32[] = {}\n"
                               "[Win32_SystemEnclosure]\n"
                               "ChassisTypes : string = 3\n"));
  ASSERT_EQ(instances.size(), 3u);
  EXPECT_EQ(instances[0].className, "Win32_SystemEnclosure");
  ASSERT_EQ(instances[0].properties.size(), 2u);
  const TLabWmiProperty& chassis = instances[0].properties[0];
  // The uint16[] declaration is expected back as cimType 18, with isArray set and each item kept
  // as its text.
  EXPECT_EQ(chassis.cimType, 18);
  EXPECT_TRUE(chassis.isArray);
  EXPECT_EQ(chassis.values, (std::vector<std::string>{"2", "10"}));
  // A declaration with no "= value" reads as a null property.
  EXPECT_TRUE(instances[0].properties[1].isNull);
  const auto& network = instances[1].properties;
  // String items lose their quotes and their escaped quotes are resolved. An empty quoted item
  // stays as an empty string rather than being dropped.
  EXPECT_EQ(network[0].values, (std::vector<std::string>{"127.1.0.5", "a \"b\" c", ""}));
  EXPECT_EQ(network[1].values, (std::vector<std::string>{"10"}));
  // The boolean's TRUE comes back in lower case, while the quoted padding of the following string
  // survives intact.
  EXPECT_EQ(network[2].values, (std::vector<std::string>{"true"}));
  EXPECT_EQ(network[3].values, (std::vector<std::string>{"  padded  "}));
  // An empty brace list still counts as an array, just with no values.
  EXPECT_TRUE(network[4].isArray);
  EXPECT_TRUE(network[4].values.empty());
  // A fixture may give any type, even a wrong one for the class: that is the point.
  EXPECT_EQ(instances[2].properties[0].cimType, 8);
}

// A removal section may still carry properties, and a following plain section of the same class is
// a separate, non-removing instance. A name that is empty or carries two minus signs is refused.
TEST(WmiOverrideFile, ARemovalSectionIsReadAsOne) {
  TTempDir dir;
  auto instances = ReadLabWmiFile(WriteFile(dir,
                                            "[-Win32_OperatingSystem]\n"
                                            "[-Win32_LogicalDisk]\n"
                                            "DeviceID : string = C:\n"
                                            "[Win32_LogicalDisk]\n"));
  ASSERT_EQ(instances.size(), 3u);
  EXPECT_EQ(instances[0].className, "Win32_OperatingSystem");
  EXPECT_TRUE(instances[0].remove);
  EXPECT_EQ(instances[1].className, "Win32_LogicalDisk");
  EXPECT_TRUE(instances[1].remove);
  ASSERT_EQ(instances[1].properties.size(), 1u);
  EXPECT_FALSE(instances[2].remove);
  EXPECT_THROW(ReadLabWmiFile(WriteFile(dir, "[-]\n")), ELabError);
  EXPECT_THROW(ReadLabWmiFile(WriteFile(dir, "[--Win32_Service]\n")), ELabError);
}

TEST(WmiOverrideFile, RefusesMalformedPropertiesWithTheirLine) {
  struct TCase {
    const char* line;
    const char* problem;
  };
  // The cases cover overflow of a small unsigned type, a negative unsigned value, an unknown
  // boolean word and an unknown type. They also cover a missing type, a bad name character,
  // unquoted or unseparated string items, and arrays without braces or with an empty item.
  const TCase cases[] = {
      {"Size : uint8 = 300", "not a uint8 value"},
      {"Size : uint64 = -1", "not a uint64 value"},
      {"Flag : boolean = yes", "not a boolean value"},
      {"Size : float = 1", "not a CIM type"},
      {"Size = 3", "not \"Name : type = value\""},
      {"Bad-Name : string = x", "not a property name"},
      {"Tags : string[] = {a, b}", "quoted items"},
      {"Tags : string[] = {\"a\" \"b\"}", "quoted items"},
      {"Ids : uint32[] = 1, 2", "not an array"},
      {"Ids : uint32[] = {1,,2}", "not an array"},
  };
  for (const TCase& c : cases) {
    // The trace names the failing line in the test output, since all cases share one loop.
    SCOPED_TRACE(c.line);
    TTempDir dir;
    try {
      ReadLabWmiFile(
          WriteFile(dir, std::string("[Win32_Test]\nName : string = a\n") + c.line + "\n"));
      // Reaching this point means the reader accepted the bad line, which fails the case.
      ADD_FAILURE() << "read";
    } catch (const ELabError& error) {
      EXPECT_EQ(error.Line(), 3) << error.Message();
      EXPECT_EQ(error.Field().substr(0, 12), "[Win32_Test]") << error.Message();
      EXPECT_NE(error.Message().find(c.problem), std::string::npos) << error.Message();
    }
  }
}

}  // namespace
}  // namespace quenlar
