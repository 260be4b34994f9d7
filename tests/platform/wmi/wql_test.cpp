/*
 * Checks the WQL parser and evaluator. ParseWql turns query text into a TWqlQuery holding the
 * selected property names (empty for *), the class name and an optional Where tree, and throws
 * EWbemError with wbem::kInvalidQuery for text it refuses. WqlMatches evaluates that tree against
 * one TWmiObject, comparing by the CIM type of each property. RunWql filters a list of objects and
 * cuts each survivor down to the selected properties. Parsing tests check only the query's shape,
 * while evaluation and run tests parse first, so a parse failure there surfaces as a thrown error.
 */
#include "platform/wmi/wql.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/wmi/wbem_error.h"

namespace quenlar {
namespace {

// Moves both arguments into the property so the builders below take one property per line; other
// TWmiProperty fields keep their defaults, which is why Disks sets Key afterwards.
TWmiProperty Prop(std::string name, TWmiValue value) {
  return TWmiProperty{std::move(name), std::move(value)};
}

// Returns the code of the EWbemError that ParseWql throws, or 0 when the text parses; the parsed
// query is discarded, and any other exception type passes through and fails the test.
std::int32_t QueryErrorCode(const std::string& text) {
  try {
    ParseWql(text);
  } catch (const EWbemError& error) {
    return error.Code();
  }
  return 0;
}

// ---- parsing ----

struct TParseCase {
  const char* Text;
  // Expected selected names in query order and spelling; an empty list stands for SELECT *.
  std::vector<std::string> Properties;
  const char* ClassName;
  // Compared against whether the parsed Where is non-null.
  bool HasWhere;
};

TEST(WqlParseTest, AcceptsValidQueries) {
  // Accepted forms include keywords in any case, tabs, CR LF and extra spaces as separators, no
  // spaces around * or parentheses, a constant on the left, property-to-property comparisons,
  // signed and leading-dot numbers, and names starting with underscores. Class and property names
  // come back exactly as written, as the lowercase win32_service case shows.
  const TParseCase cases[] = {
      {"SELECT ChassisTypes FROM Win32_SystemEnclosure",
       {"ChassisTypes"},
       "Win32_SystemEnclosure",
       false},
      {"SELECT Name FROM Win32_Service WHERE State = \"Running\"", {"Name"}, "Win32_Service", true},
      {"SELECT * FROM Win32_NetworkAdapterConfiguration WHERE IPEnabled = TRUE",
       {},
       "Win32_NetworkAdapterConfiguration",
       true},
      {"SELECT * FROM Win32_LogicalDisk WHERE DriveType = 3", {}, "Win32_LogicalDisk", true},
      {"SELECT UserName FROM Win32_ComputerSystem", {"UserName"}, "Win32_ComputerSystem", false},
      {"select name,state from win32_service", {"name", "state"}, "win32_service", false},
      {"  SELECT\tName ,  State\r\nFROM   Win32_Service  ",
       {"Name", "State"},
       "Win32_Service",
       false},
      {"SELECT*FROM X WHERE(A=1)", {}, "X", true},
      {"SELECT * FROM X WHERE NOT (A = 1 OR (B <> 2 AND NOT C IS NULL))", {}, "X", true},
      {"SELECT * FROM X WHERE A IS NOT NULL", {}, "X", true},
      {"SELECT * FROM X WHERE A != -3.5 AND B >= +2 AND C <= .5", {}, "X", true},
      {"SELECT * FROM X WHERE 3 < A", {}, "X", true},
      {"SELECT * FROM X WHERE A = B", {}, "X", true},
      {"SELECT * FROM X WHERE Name LIKE 'sql%'", {}, "X", true},
      {"SELECT __CLASS FROM X", {"__CLASS"}, "X", false},
  };
  for (const TParseCase& c : cases) {
    SCOPED_TRACE(c.Text);
    // ParseWql is outside any try here, so a refused text throws out of the loop; SCOPED_TRACE
    // names the text that was being parsed.
    TWqlQuery query = ParseWql(c.Text);
    EXPECT_EQ(query.Properties, c.Properties);
    EXPECT_EQ(query.ClassName, c.ClassName);
    EXPECT_EQ(query.Where != nullptr, c.HasWhere);
  }
}

TEST(WqlParseTest, RefusesInvalidQueriesWithTheInvalidQueryCode) {
  // Refused groups: empty or truncated statements, a trailing semicolon or comment mark, a
  // dangling comma or * mixed with names, stray tokens after the class, incomplete or unbalanced
  // conditions, a doubled operator, unterminated strings, a backslash before an ordinary letter, a
  // doubled quote inside a string, malformed numbers including a sign split from its digits,
  // comparisons with no property on either side, IS with anything but NULL, LIKE with a
  // non-string, keywords used as names, and statements other than SELECT.
  const char* const cases[] = {
      "",
      "SELECT",
      "SELECT * FROM",
      "SELECT FROM X",
      "SELECT * FROM Win32_LogicalDisk;",
      "SELECT * FROM X WHERE A = 1;",
      "SELECT Name, FROM X",
      "SELECT *, Name FROM X",
      "SELECT * X",
      "SELECT * FROM X Y",
      "SELECT * FROM X WHERE",
      "SELECT * FROM X WHERE A",
      "SELECT * FROM X WHERE A =",
      "SELECT * FROM X WHERE A == 1",
      "SELECT * FROM X WHERE (A = 1",
      "SELECT * FROM X WHERE A = 1)",
      "SELECT * FROM X WHERE A = 1 AND",
      "SELECT * FROM X WHERE A = 1 OR OR B = 2",
      "SELECT * FROM X WHERE NOT",
      "SELECT * FROM X WHERE A = 'open",
      "SELECT * FROM X WHERE A = \"open",
      "SELECT * FROM X WHERE A = 'C:\\Windows'",
      "SELECT * FROM X WHERE A = 'it''s'",
      "SELECT * FROM X WHERE A = 3abc",
      "SELECT * FROM X WHERE A = 1.2.3",
      "SELECT * FROM X WHERE A = - 3",
      "SELECT * FROM X WHERE 1 = 1",
      "SELECT * FROM X WHERE NULL IS NULL",
      "SELECT * FROM X WHERE A IS 3",
      "SELECT * FROM X WHERE A IS NOT",
      "SELECT * FROM X WHERE A LIKE 3",
      "SELECT * FROM X WHERE A = 1 # comment",
      "SELECT SELECT FROM X",
      "SELECT * FROM WHERE",
      "DELETE FROM X",
      "ASSOCIATORS OF {Win32_Service.Name='x'}",
  };
  for (const char* text : cases) {
    // A text that parses yields 0 from QueryErrorCode and fails here, as does any other error
    // code.
    EXPECT_EQ(QueryErrorCode(text), wbem::kInvalidQuery) << text;
  }
}

TEST(WqlParseTest, ErrorTextsNameTheProblem) {
  try {
    ParseWql("SELECT * FROM X;");
    FAIL() << "no error";
  } catch (const EWbemError& error) {
    // The message must name the cause, so a trailing semicolon gives text containing the word
    // semicolon.
    EXPECT_NE(std::string(error.what()).find("semicolon"), std::string::npos) << error.what();
  }
  try {
    ParseWql("SELECT Name X");
    FAIL() << "no error";
  } catch (const EWbemError& error) {
    EXPECT_NE(std::string(error.what()).find("expected FROM"), std::string::npos) << error.what();
    // Positions count from 1: in SELECT Name X the stray X sits at index 12 from zero, so the
    // message must read position 13.
    EXPECT_NE(std::string(error.what()).find("position 13"), std::string::npos) << error.what();
  }
}

// Each query must be refused with kInvalidQuery rather than crash. The three shapes are 100000
// nested parentheses, 100000 stacked NOTs, and a flat chain of 100001 comparisons joined by AND.
// The chain has no parentheses at all, so the limit this test requires covers the length of a
// chain as well as nesting depth.
TEST(WqlParseTest, RefusesHostileNestingInsteadOfOverflowingTheStack) {
  std::string deep =
      "SELECT * FROM X WHERE " + std::string(100000, '(') + "A = 1" + std::string(100000, ')');
  EXPECT_EQ(QueryErrorCode(deep), wbem::kInvalidQuery);
  std::string nots = "SELECT * FROM X WHERE ";
  for (int i = 0; i < 100000; ++i) nots += "NOT ";
  EXPECT_EQ(QueryErrorCode(nots + "A = 1"), wbem::kInvalidQuery);
  std::string chain = "SELECT * FROM X WHERE A = 1";
  for (int i = 0; i < 100000; ++i) chain += " AND A = 1";
  EXPECT_EQ(QueryErrorCode(chain), wbem::kInvalidQuery);
}

TEST(WqlParseTest, ReasonableNestingIsAccepted) {
  // Fifty levels of parentheses must still parse, which bounds how low any depth limit may sit.
  std::string text =
      "SELECT * FROM X WHERE " + std::string(50, '(') + "A = 1" + std::string(50, ')');
  EXPECT_NE(ParseWql(text).Where, nullptr);
}

// ---- evaluation ----

// One object with a property of every CIM type the providers deliver.
TWmiObject SampleObject() {
  TWmiObject object;
  object.ClassName = "Test_Sample";
  // Caption is a typed NULL, and Size, Huge and Delta carry 64-bit values as decimal text. Huge is
  // the largest unsigned 64-bit value and Delta is minus 2^53 + 1, which a double cannot hold. The
  // cases comparing them with their neighbours therefore pass only when the values are compared
  // exactly. Count equals DriveType and Other differs from Name only in case, for the
  // property-to-property cases.
  object.Properties = {
      Prop("Name", TWmiValue::String("Spooler")),
      Prop("Caption", TWmiValue::Null(TCimType::String)),
      Prop("DriveType", TWmiValue::Integer(TCimType::UInt32, 3)),
      Prop("Offset", TWmiValue::Integer(TCimType::SInt32, -5)),
      Prop("Size", TWmiValue::Text64(TCimType::UInt64, "4294967296")),
      Prop("Huge", TWmiValue::Text64(TCimType::UInt64, "18446744073709551615")),
      Prop("Delta", TWmiValue::Text64(TCimType::SInt64, "-9007199254740993")),
      Prop("Load", TWmiValue::RealNumber(TCimType::Real64, 2.5)),
      Prop("IPEnabled", TWmiValue::Boolean(true)),
      Prop("DHCPEnabled", TWmiValue::Boolean(false)),
      Prop("InstallDate", TWmiValue::DateTime("20240102030405.000000+060")),
      Prop("ChassisTypes",
           TWmiValue::Array(TCimType::UInt16, {TWmiValue::Integer(TCimType::UInt16, 3)})),
      Prop("Count", TWmiValue::Integer(TCimType::UInt32, 3)),
      Prop("Other", TWmiValue::String("spooler")),
  };
  return object;
}

// Where is the condition text appended after WHERE; Expected is what WqlMatches must return for
// SampleObject.
struct TMatchCase {
  const char* Where;
  bool Expected;
};

TEST(WqlEvalTest, ComparesByTheCimTypeOfTheProperty) {
  // Text that does not read as a number makes every comparison with an integer false, = and <>
  // alike, as DriveType against three shows. Booleans match TRUE, FALSE, 0, 1 or their text, and 2
  // satisfies neither = nor <>. A NULL or array operand makes every comparison false, yet NOT
  // still inverts that false, so NOT Caption = 'x' holds. Integers and reals compare numerically
  // across types: with DriveType 3 and Load 2.5, only Load < DriveType is true.
  const TMatchCase cases[] = {
      // strings without case, either quote
      {"Name = 'spooler'", true},
      {"Name = \"SPOOLER\"", true},
      {"Name <> 'Spooler'", false},
      {"Name != 'other'", true},
      {"Name < 'T'", true},
      {"Name > 'T'", false},
      {"Name >= 'spooler'", true},
      {"'T' > Name", true},
      // integers numerically, not as text
      {"DriveType = 3", true},
      {"DriveType = 3.0", true},
      {"DriveType = 03", true},
      {"DriveType < 10", true},
      {"DriveType > 10", false},
      {"DriveType = '3'", true},
      {"DriveType = 'three'", false},
      {"DriveType <> 'three'", false},
      {"10 > DriveType", true},
      {"1 < DriveType", true},
      {"5 <= DriveType", false},
      {"4 >= DriveType", true},
      {"4 > DriveType", true},
      {"3 <> DriveType", false},
      {"Offset < 0", true},
      {"Offset = -5", true},
      {"Offset > -5.5", true},
      {"Offset >= -4", false},
      // 64-bit values from their decimal text, exactly
      {"Size = 4294967296", true},
      {"Size > 4294967295", true},
      {"Size < 10", false},
      {"Size > 9", true},
      {"Huge = 18446744073709551615", true},
      {"Huge > 18446744073709551614", true},
      {"Huge > 18446744073709551615", false},
      {"Delta = -9007199254740993", true},
      {"Delta < -9007199254740992", true},
      {"Delta > -9007199254740994", true},
      // reals
      {"Load = 2.5", true},
      {"Load > 2", true},
      {"Load < 2.25", false},
      {"Load = '2.5'", true},
      // booleans
      {"IPEnabled = TRUE", true},
      {"IPEnabled = true", true},
      {"IPEnabled = FALSE", false},
      {"IPEnabled <> FALSE", true},
      {"IPEnabled = 1", true},
      {"IPEnabled = 0", false},
      {"DHCPEnabled = 0", true},
      {"DHCPEnabled = 2", false},
      {"DHCPEnabled <> 2", false},
      {"IPEnabled = 'True'", true},
      {"DHCPEnabled < IPEnabled", true},
      // date-times as text
      {"InstallDate = '20240102030405.000000+060'", true},
      {"InstallDate > '20240101000000.000000+000'", true},
      {"InstallDate < '2023'", false},
      // NULL compares with nothing
      {"Caption IS NULL", true},
      {"Caption IS NOT NULL", false},
      {"Name IS NULL", false},
      {"Name IS NOT NULL", true},
      {"Caption = NULL", false},
      {"Caption <> 'x'", false},
      {"Name = NULL", false},
      {"Name <> NULL", false},
      {"NOT Caption = 'x'", true},
      // arrays compare with nothing
      {"ChassisTypes = 3", false},
      {"ChassisTypes <> 3", false},
      {"ChassisTypes IS NOT NULL", true},
      // two properties
      {"DriveType = Count", true},
      {"Name = Other", true},
      {"DriveType < Load", false},
      {"Load > DriveType", false},
      {"Load < DriveType", true},
      {"ChassisTypes = DriveType", false},
      // LIKE without case
      {"Name LIKE 'spo%'", true},
      {"Name LIKE '%LER'", true},
      {"Name LIKE 'S_ooler'", true},
      {"Name LIKE '[r-t]pooler'", true},
      {"Name LIKE '[^s]pooler'", false},
      {"Name LIKE 'spo'", false},
      {"Caption LIKE '%'", false},
      // logic and precedence: OR < AND < NOT
      {"DriveType = 3 OR DriveType = 4 AND Name = 'x'", true},
      {"(DriveType = 3 OR DriveType = 4) AND Name = 'x'", false},
      {"NOT DriveType = 3 OR Name = 'Spooler'", true},
      {"NOT (DriveType = 3 OR Name = 'x')", false},
      {"NOT NOT DriveType = 3", true},
      {"((DriveType = 3)) AND ((Name = 'spooler'))", true},
  };
  // Precedence traced for the first logic case: DriveType = 3 OR (DriveType = 4 AND Name = 'x') is
  // true OR false, so true. Putting the OR in parentheses first gives true AND false, so false.
  TWmiObject object = SampleObject();
  for (const TMatchCase& c : cases) {
    std::string text = std::string("SELECT * FROM Test_Sample WHERE ") + c.Where;
    // Each case is parsed fresh and run against the same object; ParseWql is outside any try, so a
    // refused condition aborts the loop.
    EXPECT_EQ(WqlMatches(ParseWql(text), object), c.Expected) << c.Where;
  }
}

TEST(WqlEvalTest, EscapesInStringsAreResolved) {
  TWmiObject object;
  object.ClassName = "Test_Path";
  // Once the C++ escapes are removed, the stored value is C:\Program Files\"Q" 'x', so it holds
  // backslashes, double quotes and single quotes together.
  object.Properties = {Prop("Path", TWmiValue::String("C:\\Program Files\\\"Q\" 'x'"))};
  // In the single-quoted literal, backslashes and single quotes are escaped with a backslash and
  // double quotes stand bare. The double-quoted form below escapes backslashes and double quotes
  // and leaves single quotes bare. Both must resolve to the same stored text.
  EXPECT_TRUE(WqlMatches(
      ParseWql("SELECT * FROM Test_Path WHERE Path = 'C:\\\\Program Files\\\\\"Q\" \\'x\\''"),
      object));
  EXPECT_TRUE(WqlMatches(
      ParseWql("SELECT * FROM Test_Path WHERE Path = \"C:\\\\Program Files\\\\\\\"Q\\\" 'x'\""),
      object));
}

TEST(WqlEvalTest, PropertyNamesIgnoreCase) {
  EXPECT_TRUE(
      WqlMatches(ParseWql("SELECT * FROM Test_Sample WHERE drivetype = 3"), SampleObject()));
}

TEST(WqlEvalTest, UnknownPropertyInTheConditionIsAnInvalidQuery) {
  // Each condition names a property the object lacks, and each must raise kInvalidQuery. This
  // holds even where the other side of OR or AND already settles the result. Running, being
  // unquoted, is read as a property name rather than a string.
  for (const char* where :
       {"NoSuch = 1", "NoSuch IS NULL", "DriveType = 3 OR NoSuch = 1",
        "DriveType = 4 AND NoSuch = 1", "DriveType = NoSuch", "Running = 1", "Name = Running"}) {
    try {
      // Parse and evaluation share one try, so the error may come from either call.
      WqlMatches(ParseWql(std::string("SELECT * FROM Test_Sample WHERE ") + where), SampleObject());
      ADD_FAILURE() << "no error for " << where;
    } catch (const EWbemError& error) {
      EXPECT_EQ(error.Code(), wbem::kInvalidQuery) << where;
    }
  }
}

// ---- running and projection ----

std::vector<TWmiObject> Disks() {
  std::vector<TWmiObject> disks;
  // Four disks in this order, of which only C: and E: have DriveType 3; every disk gets 5000000000
  // free and a NULL VolumeName.
  const std::pair<const char*, int> rows[] = {{"A:", 2}, {"C:", 3}, {"D:", 5}, {"E:", 3}};
  for (const auto& [id, type] : rows) {
    TWmiObject disk;
    disk.ClassName = "Win32_LogicalDisk";
    disk.Properties = {Prop("DeviceID", TWmiValue::String(id)),
                       Prop("DriveType", TWmiValue::Integer(TCimType::UInt32, type)),
                       Prop("FreeSpace", TWmiValue::Text64(TCimType::UInt64, "5000000000")),
                       Prop("VolumeName", TWmiValue::Null(TCimType::String))};
    // Marks DeviceID as a key so the projection test can check that the Key flag survives.
    disk.Properties[0].Key = true;
    disks.push_back(disk);
  }
  return disks;
}

std::vector<std::string> Names(const TWmiObject& object) {
  std::vector<std::string> names;
  // Keeps stored order, which the projection test compares against.
  for (const TWmiProperty& property : object.Properties) names.push_back(property.Name);
  return names;
}

TEST(WqlRunTest, FiltersAndKeepsWholeObjectsForStar) {
  // With * the two matching disks come back unchanged and in input order, compared whole against
  // fresh copies from Disks.
  auto result = RunWql(ParseWql("SELECT * FROM Win32_LogicalDisk WHERE DriveType = 3"), Disks());
  ASSERT_EQ(result.size(), 2u);
  EXPECT_EQ(result[0], Disks()[1]);
  EXPECT_EQ(result[1], Disks()[3]);
}

TEST(WqlRunTest, ProjectsToTheSelectedPropertiesInClassOrder) {
  // The select list uses another order and case; the result takes the class's order and spelling,
  // keeps the class name, and copies each Value and Key flag.
  auto result =
      RunWql(ParseWql("SELECT volumename, DriveType, deviceid FROM Win32_LogicalDisk"), Disks());
  ASSERT_EQ(result.size(), 4u);
  for (const TWmiObject& disk : result) {
    EXPECT_EQ(disk.ClassName, "Win32_LogicalDisk");
    EXPECT_EQ(Names(disk), (std::vector<std::string>{"DeviceID", "DriveType", "VolumeName"}));
  }
  // result[2] is D:, the third input, since no WHERE drops any disk.
  EXPECT_TRUE(result[2].Properties[0].Key);
  EXPECT_EQ(result[2].Properties[0].Value, TWmiValue::String("D:"));
  EXPECT_EQ(result[2].Properties[1].Value, TWmiValue::Integer(TCimType::UInt32, 5));
}

TEST(WqlRunTest, ConditionMayUsePropertiesThatAreNotSelected) {
  // FreeSpace 5000000000 exceeds 4294967296 on every disk, so DriveType <> 3 alone decides: A: (2)
  // and D: (5) remain, each cut down to DeviceID.
  auto result =
      RunWql(ParseWql("SELECT DeviceID FROM Win32_LogicalDisk WHERE FreeSpace > 4294967296 "
                      "AND DriveType <> 3"),
             Disks());
  ASSERT_EQ(result.size(), 2u);
  EXPECT_EQ(Names(result[0]), std::vector<std::string>{"DeviceID"});
  EXPECT_EQ(result[0].Properties[0].Value, TWmiValue::String("A:"));
  EXPECT_EQ(result[1].Properties[0].Value, TWmiValue::String("D:"));
}

TEST(WqlRunTest, UnknownSelectedPropertyIsAnInvalidQuery) {
  try {
    // Colour is no property of the disks, so the run fails even though DeviceID exists.
    RunWql(ParseWql("SELECT DeviceID, Colour FROM Win32_LogicalDisk"), Disks());
    FAIL() << "no error";
  } catch (const EWbemError& error) {
    EXPECT_EQ(error.Code(), wbem::kInvalidQuery);
  }
}

TEST(WqlRunTest, NoInstancesGiveNoObjects) {
  // With no instances the result is empty and no error is raised, although Anything names no
  // property.
  EXPECT_TRUE(RunWql(ParseWql("SELECT Anything FROM Win32_LogicalDisk"), {}).empty());
}

}  // namespace
}  // namespace quenlar
