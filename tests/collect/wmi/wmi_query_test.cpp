/*
 * Exercises TWmiQuery over the fake backend. Open runs the WQL text through the query's
 * connection, opening that connection first, and navigation fetches result rows one at a time.
 * Fields are built from the first object's properties, each CIM type mapped to a field type, and
 * are read through As... conversions that turn null into empty or zero. Misuse raises
 * EWmiDatabaseError; failures that WMI reports, unknown types and bad dates raise TWmiException;
 * impossible conversions raise EConvertError. Changing the WQL closes an open query.
 */
#include <gtest/gtest.h>

#include "collect/wmi/wmi_connection.h"
#include "collect/wmi/wmi_exception.h"
#include "collect/wmi/wmi_query.h"
#include "fake_wmi.h"

namespace quenlar {
namespace {

using testing::ArrayValue;
using testing::BoolValue;
using testing::IntValue;
using testing::MakeObject;
using testing::NullValue;
using testing::Prop;
using testing::RealValue;
using testing::StrValue;
using testing::TextValue;
using testing::TFakeWmiFactory;

// One row with Name "rowN" and a UInt32 Index of N, so the tests can tell rows apart by name.
TWmiObject Row(int index) {
  return MakeObject({Prop("Name", StrValue("row" + std::to_string(index))),
                     Prop("Index", IntValue(TCimType::UInt32, index))});
}

class WmiQueryTest : public ::testing::Test {
 protected:
  // Every test starts with a query bound to the fixture's connection and a WQL text, but with no
  // rows; the fake answers any query with World.Rows.
  WmiQueryTest() {
    query_.SetConnection(&connection_);
    query_.SetWQL("SELECT * FROM Test_Class");
  }
  // Replaces the fake's rows with row1 to rowN; a count of 0 gives an empty result.
  void SetRows(int count) {
    fake_.World.Rows.clear();
    for (int i = 1; i <= count; ++i) fake_.World.Rows.push_back(Row(i));
  }
  std::string CurrentName() const { return query_.FieldByName("Name").AsString(); }

  // Declared first, so it is built before connection_ and query_ use it as their backend and is
  // destroyed after them.
  TFakeWmiFactory fake_;
  TWmiConnection connection_;
  TWmiQuery query_;
};

// A text made only of spaces and line breaks counts as missing WQL; Describe names the error class
// as EDatabaseError.
TEST_F(WmiQueryTest, MissingWqlOrConnectionIsADatabaseError) {
  TWmiQuery query;
  query.SetWQL("  \r\n ");
  query.SetConnection(&connection_);
  try {
    query.Open();
    FAIL() << "no exception";
  } catch (const EWmiDatabaseError& error) {
    EXPECT_EQ(error.Describe(), "EDatabaseError : WQL is not defined");
  }
  query.SetWQL("SELECT * FROM Test_Class");
  query.SetConnection(nullptr);
  try {
    query.Open();
    FAIL() << "no exception";
  } catch (const EWmiDatabaseError& error) {
    EXPECT_EQ(error.Message(), "Connection is not defined");
  }
  // Both refusals leave the query closed.
  EXPECT_FALSE(query.Active());
}

TEST_F(WmiQueryTest, OpensTheConnectionAndRunsTheText) {
  SetRows(1);
  TStringList lines;
  lines.Add("SELECT Name");
  lines.Add("FROM Test_Class");
  query_.SetWQL(lines);
  query_.Open();
  EXPECT_TRUE(connection_.Connected());
  ASSERT_EQ(fake_.World.Queries.size(), 1u);
  // The lines are joined with "\r\n", and no line break follows the last one.
  EXPECT_EQ(fake_.World.Queries[0], "SELECT Name\r\nFROM Test_Class");
  EXPECT_TRUE(query_.Active());
}

// Asynchronous is on by default; switching it off lowers the flags by 16, from 48 to 32.
TEST_F(WmiQueryTest, FlagsFollowAsynchronous) {
  EXPECT_TRUE(query_.Asynchronous());
  EXPECT_EQ(query_.QueryFlags(), 48);
  query_.SetAsynchronous(false);
  EXPECT_EQ(query_.QueryFlags(), 32);
}

TEST_F(WmiQueryTest, FailedQueryRaisesTheWmiText) {
  fake_.World.QueryFailCode = static_cast<std::int32_t>(0x80041010);
  try {
    query_.Open();
    FAIL() << "no exception";
  } catch (const TWmiException& error) {
    EXPECT_EQ(error.Code(), static_cast<std::int32_t>(0x80041010));
    EXPECT_EQ(error.Message(), "80041010: The specified class is not valid.");
  }
  EXPECT_FALSE(query_.Active());
}

// RecordCount counts the rows fetched so far, not the size of the result: 1 after Open, 2 after
// Next, still 2 after First, and 3 once Last has fetched the rest.
TEST_F(WmiQueryTest, RowBufferFetchesOneRowAtATime) {
  SetRows(3);
  query_.Open();
  EXPECT_FALSE(query_.Eof());
  // Bof is already true right after Open, on the first row.
  EXPECT_TRUE(query_.Bof());
  EXPECT_EQ(query_.RecordCount(), 1u);
  EXPECT_EQ(CurrentName(), "row1");
  query_.Next();
  EXPECT_EQ(query_.RecordCount(), 2u);
  EXPECT_EQ(CurrentName(), "row2");
  EXPECT_EQ(query_.RecNo(), 2u);
  query_.First();
  EXPECT_EQ(CurrentName(), "row1");
  EXPECT_EQ(query_.RecordCount(), 2u);
  query_.Last();
  EXPECT_EQ(query_.RecordCount(), 3u);
  EXPECT_EQ(CurrentName(), "row3");
  // Last leaves Eof set while on the last row, whereas stepping onto that row with Next does not,
  // as the next test shows.
  EXPECT_TRUE(query_.Eof());
  query_.Prior();
  EXPECT_EQ(CurrentName(), "row2");
  EXPECT_FALSE(query_.Eof());
  EXPECT_FALSE(query_.Bof());
  query_.Prior();
  query_.Prior();  // before the first row: stays there
  EXPECT_EQ(CurrentName(), "row1");
  // Bof is true at row1 after Prior tried to move before it; RecNo counts from 1.
  EXPECT_TRUE(query_.Bof());
  EXPECT_EQ(query_.RecNo(), 1u);
  query_.First();
  EXPECT_EQ(CurrentName(), "row1");
  EXPECT_EQ(query_.FieldByName("Index").AsInteger(), 1);
}

// Eof turns true only on the Next that finds no further row, so the loop reads row4 before it
// stops, and that Next keeps row4 current.
TEST_F(WmiQueryTest, WhileNotEofVisitsEveryRowOnce) {
  SetRows(4);
  query_.Open();
  std::vector<std::string> names;
  while (!query_.Eof()) {
    names.push_back(CurrentName());
    query_.Next();
  }
  EXPECT_EQ(names, (std::vector<std::string>{"row1", "row2", "row3", "row4"}));
  EXPECT_EQ(query_.RecordCount(), 4u);
  EXPECT_EQ(CurrentName(), "row4");  // Next at the end keeps the last row
}

// An empty result is both Eof and Bof and has no fields, so reading a field raises instead of
// returning null.
TEST_F(WmiQueryTest, EmptyResultIsEofWithoutFields) {
  SetRows(0);
  query_.Open();
  EXPECT_TRUE(query_.Eof());
  EXPECT_TRUE(query_.Bof());
  EXPECT_TRUE(query_.IsEmpty());
  EXPECT_EQ(query_.RecordCount(), 0u);
  EXPECT_EQ(query_.FieldCount(), 0u);
  EXPECT_THROW(query_.FieldByName("Name"), EWmiDatabaseError);
  query_.Last();
  EXPECT_TRUE(query_.Eof());
}

// A query that was never opened still answers Eof and RecordCount, but moving or reading a field
// raises.
TEST_F(WmiQueryTest, ClosedQueryRefusesNavigation) {
  EXPECT_TRUE(query_.Eof());
  EXPECT_EQ(query_.RecordCount(), 0u);
  EXPECT_THROW(query_.Next(), EWmiDatabaseError);
  EXPECT_THROW(query_.FieldByName("Name"), EWmiDatabaseError);
}

// Any new WQL closes the query, and the next Open sends the new text.
TEST_F(WmiQueryTest, ChangingTheTextCloses) {
  SetRows(2);
  query_.Open();
  query_.SetWQL("SELECT Name FROM Test_Class");
  EXPECT_FALSE(query_.Active());
  query_.Open();
  EXPECT_EQ(fake_.World.Queries.back(), "SELECT Name FROM Test_Class");
}

// The lookup ignores case; a missing name raises with the name quoted in the message.
TEST_F(WmiQueryTest, FieldByNameIgnoresCaseAndReportsMissingFields) {
  SetRows(1);
  query_.Open();
  EXPECT_EQ(query_.FieldByName("NAME").AsString(), "row1");
  try {
    query_.FieldByName("Missing");
    FAIL() << "no exception";
  } catch (const EWmiDatabaseError& error) {
    EXPECT_EQ(error.Message(), "Field 'Missing' not found");
  }
}

// The field type of every CIM type, created from the first object.
struct TTypeCase {
  TCimType cim;
  bool isArray;
  TWmiFieldType field;
};

class WmiFieldTypeTest : public ::testing::TestWithParam<TTypeCase> {};

// Signed 8- and 16-bit types map to SmallInt and unsigned ones to Word. Both 32-bit types map to
// Integer and both 64-bit types to Int64. A reference and any array map to Variant, whatever the
// element type.
TEST_P(WmiFieldTypeTest, MapsCimTypes) {
  EXPECT_EQ(WmiFieldTypeOf(GetParam().cim, GetParam().isArray), GetParam().field)
      << static_cast<int>(GetParam().cim);
}

INSTANTIATE_TEST_SUITE_P(
    Types, WmiFieldTypeTest,
    ::testing::Values(TTypeCase{TCimType::SInt8, false, TWmiFieldType::SmallInt},
                      TTypeCase{TCimType::SInt16, false, TWmiFieldType::SmallInt},
                      TTypeCase{TCimType::SInt32, false, TWmiFieldType::Integer},
                      TTypeCase{TCimType::UInt32, false, TWmiFieldType::Integer},
                      TTypeCase{TCimType::UInt8, false, TWmiFieldType::Word},
                      TTypeCase{TCimType::UInt16, false, TWmiFieldType::Word},
                      TTypeCase{TCimType::Real32, false, TWmiFieldType::Float},
                      TTypeCase{TCimType::Real64, false, TWmiFieldType::Float},
                      TTypeCase{TCimType::Boolean, false, TWmiFieldType::Boolean},
                      TTypeCase{TCimType::String, false, TWmiFieldType::WideString},
                      TTypeCase{TCimType::Char16, false, TWmiFieldType::WideString},
                      TTypeCase{TCimType::SInt64, false, TWmiFieldType::Int64},
                      TTypeCase{TCimType::UInt64, false, TWmiFieldType::Int64},
                      TTypeCase{TCimType::DateTime, false, TWmiFieldType::DateTime},
                      TTypeCase{TCimType::Object, false, TWmiFieldType::Interface},
                      TTypeCase{TCimType::Reference, false, TWmiFieldType::Variant},
                      TTypeCase{TCimType::String, true, TWmiFieldType::Variant},
                      TTypeCase{TCimType::UInt16, true, TWmiFieldType::Variant},
                      TTypeCase{static_cast<TCimType>(99), true, TWmiFieldType::Variant}));

// The unknown scalar type fails during Open, while the fields are built, and leaves no fields
// behind, so no half-built query remains readable.
TEST_F(WmiQueryTest, UnsupportedCimTypeRaisesAndLeavesTheQueryClosed) {
  TWmiValue odd;
  odd.Type = static_cast<TCimType>(99);
  odd.IsNull = false;
  fake_.World.Rows = {MakeObject({Prop("Name", StrValue("x")), Prop("Odd", odd)})};
  try {
    query_.Open();
    FAIL() << "no exception";
  } catch (const TWmiException& error) {
    EXPECT_EQ(error.Message(), "Unsupported CIM data type: 99");
  }
  EXPECT_FALSE(query_.Active());
  EXPECT_EQ(query_.FieldCount(), 0u);
}

// The Key qualifier makes a field Required, and the ReadOnly flag makes it read-only. A String
// field reports size 0 and a Char16 field size 2, and the Char16's number reads back as its
// character.
TEST_F(WmiQueryTest, FieldsCarryQualifiersAndSizes) {
  TWmiProperty key = Prop("DeviceID", StrValue("C:"));
  key.Key = true;
  TWmiProperty readOnly = Prop("Letter", IntValue(TCimType::Char16, 'C'));
  readOnly.ReadOnly = true;
  fake_.World.Rows = {MakeObject({key, readOnly})};
  query_.Open();
  const TWmiField& id = query_.FieldByName("DeviceID");
  EXPECT_TRUE(id.Required());
  EXPECT_FALSE(id.ReadOnly());
  EXPECT_EQ(id.Size(), 0);
  const TWmiField& letter = query_.FieldByName("Letter");
  EXPECT_FALSE(letter.Required());
  EXPECT_TRUE(letter.ReadOnly());
  EXPECT_EQ(letter.Size(), 2);
  EXPECT_EQ(letter.AsString(), "C");
}

// 64-bit integers, dates and references arrive as text and are parsed on read: "4294967296" is
// 2^32, one past the UInt32 maximum that Big32 still reads as an integer.
TEST_F(WmiQueryTest, ReadsValuesByFieldType) {
  fake_.World.Rows = {MakeObject({
      Prop("Small", IntValue(TCimType::SInt16, -12)),
      Prop("Big32", IntValue(TCimType::UInt32, 4294967295)),
      Prop("Word", IntValue(TCimType::UInt16, 65535)),
      Prop("Real", RealValue(TCimType::Real64, 2.5)),
      Prop("Flag", BoolValue(true)),
      Prop("Text", StrValue("hello")),
      Prop("Counter", TextValue(TCimType::UInt64, "4294967296")),
      Prop("Negative", TextValue(TCimType::SInt64, "-9000000000")),
      Prop("Installed", TextValue(TCimType::DateTime, "20080315120000.000000+060")),
      Prop("Path", TextValue(TCimType::Reference, "Win32_Service.Name=\"x\"")),
      Prop("Roles", ArrayValue(TCimType::UInt16,
                               {IntValue(TCimType::UInt16, 3), IntValue(TCimType::UInt16, 10)})),
  })};
  query_.Open();
  auto field = [&](const char* name) -> const TWmiField& { return query_.FieldByName(name); };
  EXPECT_EQ(field("Small").AsInteger(), -12);
  EXPECT_EQ(field("Small").AsString(), "-12");
  EXPECT_EQ(field("Big32").AsInteger(), 4294967295);
  EXPECT_EQ(field("Word").AsInteger(), 65535);
  EXPECT_DOUBLE_EQ(field("Real").AsFloat(), 2.5);
  EXPECT_EQ(field("Real").AsString(), "2.5");
  EXPECT_TRUE(field("Flag").AsBoolean());
  // A true Boolean reads as the text "True" and as the integer 1.
  EXPECT_EQ(field("Flag").AsString(), "True");
  EXPECT_EQ(field("Flag").AsInteger(), 1);
  EXPECT_EQ(field("Text").AsString(), "hello");
  // A string that is not a number cannot be read as an integer.
  EXPECT_THROW(field("Text").AsInteger(), EConvertError);
  EXPECT_EQ(field("Counter").AsInt64(), 4294967296);
  EXPECT_EQ(field("Counter").AsString(), "4294967296");
  EXPECT_EQ(field("Negative").AsInt64(), -9000000000);
  EXPECT_NEAR(field("Installed").AsDateTime(), EncodeDateTime(2008, 3, 15, 12, 0, 0, 0), 1e-9);
  // The expected value keeps the 12:00 written in the text, with the "+060" suffix not applied.
  EXPECT_EQ(field("Installed").AsString(), "2008-03-15 12:00:00");
  EXPECT_EQ(field("Path").AsString(), "Win32_Service.Name=\"x\"");
  const TWmiValue roles = field("Roles").AsVariant();
  ASSERT_TRUE(roles.IsArray);
  ASSERT_EQ(roles.Items.size(), 2u);
  EXPECT_EQ(roles.Items[1].Int, 10);
  // An array is only readable as a variant; asking for its text raises.
  EXPECT_THROW(field("Roles").AsString(), EConvertError);
}

// The first row sets every field and the second gives each one a null, so the test sees fields
// going from set to null between rows.
TEST_F(WmiQueryTest, NullValuesReadEmpty) {
  fake_.World.Rows = {
      MakeObject({Prop("Text", StrValue("set")), Prop("Count", IntValue(TCimType::UInt32, 5)),
                  Prop("When", TextValue(TCimType::DateTime, "20080315120000.000000+060")),
                  Prop("List", ArrayValue(TCimType::String, {}))}),
      MakeObject(
          {Prop("Text", NullValue(TCimType::String)), Prop("Count", NullValue(TCimType::UInt32)),
           Prop("When", NullValue(TCimType::DateTime)), Prop("List", NullValue(TCimType::String))}),
  };
  query_.Open();
  EXPECT_FALSE(query_.FieldByName("Text").IsNull());
  query_.Next();
  EXPECT_TRUE(query_.FieldByName("Text").IsNull());
  // Null reads as empty text, as 0 and as date 0.0; a null array is IsNull and has no items.
  EXPECT_EQ(query_.FieldByName("Text").AsString(), "");
  EXPECT_EQ(query_.FieldByName("Count").AsInteger(), 0);
  EXPECT_EQ(query_.FieldByName("When").AsDateTime(), 0.0);
  const TWmiValue list = query_.FieldByName("List").AsVariant();
  EXPECT_TRUE(list.IsNull);
  EXPECT_TRUE(list.Items.empty());
}

// A bad date does not stop Open; it fails only when the date is read, and the message carries the
// bad text.
TEST_F(WmiQueryTest, BadDateTextRaisesTheDateError) {
  fake_.World.Rows = {MakeObject({Prop("When", TextValue(TCimType::DateTime, "garbage"))})};
  query_.Open();
  try {
    query_.FieldByName("When").AsDateTime();
    FAIL() << "no exception";
  } catch (const TWmiException& error) {
    EXPECT_EQ(error.Message(), "Invaid date format: garbage");
  }
}

// 18446744073709551615 is the UInt64 maximum, above the Int64 maximum of 9223372036854775807, so
// AsInt64 raises rather than wrapping to -1.
TEST_F(WmiQueryTest, CounterTextOutOfRangeIsAnErrorNotAWrappedValue) {
  fake_.World.Rows = {MakeObject({Prop("C", TextValue(TCimType::UInt64, "18446744073709551615"))})};
  query_.Open();
  EXPECT_THROW(query_.FieldByName("C").AsInt64(), EConvertError);
}

}  // namespace
}  // namespace quenlar
