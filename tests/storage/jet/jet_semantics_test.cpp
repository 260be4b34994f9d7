/*
 * Checks that the data module's Jet statement texts, and a few Jet statements written by the
 * tests, behave under the adapter as Jet would. The cases are fractional division of integers, any
 * non-zero value counting as true, -1 as the result of logical operators, Now() following the
 * clock, @@IDENTITY giving the newest id, caseless text and TOP 1. The fixture builds the
 * inventory schema in a temporary file. AddComputer and AddDisk insert rows through the shared
 * query_, so a test must call SetSQL again before its own statement.
 */
#include <gtest/gtest.h>

#include <string>

#include "jet_test_schema.h"
#include "storage/jet/jet_connection.h"
#include "storage/jet/jet_dialect.h"
#include "storage/jet/jet_query.h"
#include "storage/jet/quenlar_db_sql.h"
#include "temp_dir.h"
#include "util/clock_for_tests.h"
#include "util/date_time.h"

namespace quenlar {
namespace {

// The data module's own statements come from its table; the others are the tests' own.
using jet_sql::Text;
using jet_sql::TStatement;

// AddedDate comes from Now() inside the statement, not from a parameter.
constexpr const char* kInsertComputer =
    "INSERT INTO Computers (ComputerName,IsServerOS,AddedDate) VALUES "
    "(:ComputerName,:IsServerOS,Now());";

class JetSemanticsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string path = (dir_.Path() / "qsr.mdb").string();
    CreateInventoryDatabase(path);
    connection_.Open(path);
  }

  // Inserts a computer, then runs the LastIdentity statement and returns its LastID, which is the
  // new Id. isServer is an integer so callers can pass Jet's -1 for true. No other insert may run
  // between the two steps.
  std::int64_t AddComputer(const std::string& name, std::int64_t isServer) {
    query_.SetSQL(kInsertComputer);
    query_.SetString("ComputerName", name);
    query_.SetInteger("IsServerOS", isServer);
    EXPECT_EQ(query_.ExecSQL(), 1);
    query_.SetSQL(Text(TStatement::LastIdentity));
    query_.Open();
    return query_.AsInteger("LastID");
  }

  // Binds every parameter of InsertDisk. DiskNumber, DriveLetter, FreePerc and Type are fixed;
  // only the sizes and the removable flag vary per call.
  void AddDisk(std::int64_t computerId, std::int64_t freeMB, std::int64_t sizeMB, bool removable) {
    query_.SetSQL(Text(TStatement::InsertDisk));
    query_.SetInteger("ComputerId", computerId);
    query_.SetInteger("DiskNumber", 0);
    query_.SetString("DriveLetter", "C");
    query_.SetInteger("FreeMB", freeMB);
    query_.SetInteger("SizeMB", sizeMB);
    query_.SetFloat("FreePerc", 0);
    query_.SetBool("IsRemovable", removable);
    query_.SetInteger("Type", -1);
    query_.ExecSQL();
  }

  TTempDir dir_;
  TJetConnection connection_;
  TJetQuery query_{connection_};
};

// Non-removable disks: WS1 has 1 MB free of 4 and SRV1 has 3 MB free of 8. TotalMB is 4+8=12 and
// used space is 3+5=8, so the expected value is 8/12*100; integer division would give 0. For
// servers only, 5/8 gives 62.5.
TEST_F(JetSemanticsTest, DivisionOfIntegersKeepsTheFraction) {
  const std::int64_t workstation = AddComputer("WS1", 0);
  const std::int64_t server = AddComputer("SRV1", -1);
  AddDisk(workstation, 1, 4, false);
  AddDisk(workstation, 500, 500, true);  // removable: not counted
  AddDisk(server, 3, 8, false);
  query_.SetSQL(Text(TStatement::StorageAll));
  query_.Open();
  ASSERT_FALSE(query_.Eof());
  EXPECT_EQ(query_.AsInteger("TotalMB"), 12);
  EXPECT_DOUBLE_EQ(query_.AsFloat("UtilisationPerc"), 8.0 / 12.0 * 100);
  query_.SetSQL(Text(TStatement::StorageServers));
  query_.Open();
  EXPECT_DOUBLE_EQ(query_.AsFloat("UtilisationPerc"), 62.5);
  EXPECT_EQ(query_.AsInteger("UtilisationPerc"), 62);  // half to even
}

// All three computers start offline. OnlineStatusOnline with "a" must match "A" without case and
// change exactly one row.
TEST_F(JetSemanticsTest, AnyNonZeroValueIsTrueInConditions) {
  const std::int64_t jetTrue = AddComputer("A", 0);
  const std::int64_t orTrue = AddComputer("B", 0);
  const std::int64_t none = AddComputer("C", 0);
  query_.SetSQL(Text(TStatement::OnlineStatusOnline));
  query_.SetString("ComputerName", "a");
  EXPECT_EQ(query_.ExecSQL(), 1);
  // A true that is not Jet's -1, as a hand-edited row may hold.
  query_.SetSQL("UPDATE Computers SET IsOnline = :IsOnline WHERE Id = :Id;");
  query_.SetInteger("IsOnline", 1);
  query_.SetInteger("Id", orTrue);
  query_.ExecSQL();

  // `= True` must pick up both the stored -1 and the hand-written 1, and each must read back
  // unchanged.
  query_.SetSQL("SELECT Id, IsOnline FROM Computers WHERE IsOnline = True ORDER BY Id;");
  query_.Open();
  ASSERT_FALSE(query_.Eof());
  EXPECT_EQ(query_.AsInteger("Id"), jetTrue);
  EXPECT_EQ(query_.AsInteger("IsOnline"), -1);
  query_.Next();
  ASSERT_FALSE(query_.Eof());
  EXPECT_EQ(query_.AsInteger("Id"), orTrue);
  EXPECT_EQ(query_.AsInteger("IsOnline"), 1);
  EXPECT_TRUE(query_.AsBool("IsOnline"));
  query_.Next();
  EXPECT_TRUE(query_.Eof());

  // The condition takes false or null, so computer C is found whichever of the two its unset
  // IsOnline holds.
  query_.SetSQL("SELECT Id FROM Computers WHERE IsOnline = False OR IsOnline IS NULL;");
  query_.Open();
  ASSERT_FALSE(query_.Eof());
  EXPECT_EQ(query_.AsInteger("Id"), none);
}

// Jet's logical and comparison operators give -1 for true; so do they where a statement uses
// their result as a value.
TEST_F(JetSemanticsTest, LogicalValuesAreJetBooleans) {
  // Holds one Jet expression over :A and :B, its two inputs, and the value AsInteger must give.
  struct TCase {
    const char* expression;
    std::int64_t a, b;
    std::int64_t want;
  };
  // Worked values: in "(:A > :B) + 1" with 2,1 true is -1, so -1+1 gives 0. "-(:A = :B)" with 5,5
  // gives -(-1)=1. "(:A OR :B)" with 1,0 gives -1, not 1. The CASE rows return comparisons as
  // values.
  const TCase cases[] = {
      {"(:A OR :B)", -1, 0, -1},
      {"(:A OR :B)", 0, 0, 0},
      {"(:A OR :B)", 1, 0, -1},
      {"(:A AND :B)", -1, -1, -1},
      {"(:A AND :B)", -1, 0, 0},
      {"NOT :A", 0, 0, -1},
      {"NOT :A", -1, 0, 0},
      {":A = :B", 3, 3, -1},
      {":A <> :B", 3, 3, 0},
      {":A < :B", 1, 2, -1},
      {"(:A > :B) + 1", 2, 1, 0},
      {"-(:A = :B)", 5, 5, 1},
      {"CASE WHEN :A = 0 THEN :A = :B ELSE :A < :B END", 0, 0, -1},
      {"CASE WHEN :A = 0 THEN :A = :B ELSE :A < :B END", 1, 0, 0},
  };
  for (const TCase& c : cases) {
    // Each case calls SetSQL again, so no binding carries over from the previous case; a failure
    // names the expression and its inputs.
    query_.SetSQL(std::string("SELECT ") + c.expression + " AS V;");
    query_.SetInteger("A", c.a);
    query_.SetInteger("B", c.b);
    query_.Open();
    EXPECT_EQ(query_.AsInteger("V"), c.want) << c.expression << " with " << c.a << ", " << c.b;
  }
  // A null OR false must stay null, so the result is checked with IsNull rather than read as a
  // number.
  query_.SetSQL("SELECT (:A OR :B) AS V;");
  query_.SetNull("A");
  query_.SetInteger("B", 0);
  query_.Open();
  EXPECT_TRUE(query_.IsNull("V"));

  // The disk alerts: the OR of two stored Booleans is stored as Jet's true.
  const std::int64_t id = AddComputer("A", 0);
  query_.SetSQL(
      "UPDATE Computers SET AlertDiskUnder20Perc = :AlertDiskUnder20Perc, AlertDiskUnder10Perc "
      "= :AlertDiskUnder10Perc WHERE Id = :Id;");
  // The two alerts are stored through SetBool first, so the next UPDATE works on stored Booleans.
  query_.SetBool("AlertDiskUnder20Perc", false);
  query_.SetBool("AlertDiskUnder10Perc", true);
  query_.SetInteger("Id", id);
  query_.ExecSQL();
  query_.SetSQL(
      "UPDATE Computers SET AlertsPresent = (AlertDiskUnder20Perc OR AlertDiskUnder10Perc) "
      "WHERE Id = :Id;");
  query_.SetInteger("Id", id);
  query_.ExecSQL();
  query_.SetSQL("SELECT AlertsPresent FROM Computers WHERE Id = :Id;");
  query_.SetInteger("Id", id);
  query_.Open();
  EXPECT_EQ(query_.AsInteger("AlertsPresent"), -1);
}

TEST_F(JetSemanticsTest, NowIsTheClockOfTheSystem) {
  // The scope pins the clock that Now() reads, and the test expects that exact value back in
  // ChangeTime. The quoted literal in the statement must come through unchanged.
  TTestClockScope clock(40179.75);
  query_.SetSQL(
      "INSERT INTO DBVersions (Version,Name,Notes,ChangeTime) VALUES (:Version,'Quenlar "
      "Server',:Notes,Now());");
  query_.SetInteger("Version", 1);
  query_.SetString("Notes", "Upgrade");
  query_.ExecSQL();
  query_.SetSQL("SELECT TOP 1 * FROM DBVersions ORDER BY Version DESC;");
  query_.Open();
  EXPECT_DOUBLE_EQ(query_.AsFloat("ChangeTime"), 40179.75);
  EXPECT_EQ(query_.AsString("Name"), "Quenlar Server");
}

TEST_F(JetSemanticsTest, IdentityIsTheNewId) {
  // The Computers row takes Id 1 first. LastID must then be 3, the id of the third title, which
  // shows it follows the latest insert into any table.
  AddComputer("first", 0);
  query_.SetSQL(
      "INSERT INTO SoftwareTitles (Title,AddedDate,DeletedDate,IsStatic) VALUES "
      "(:Title,Now(),NULL,:IsStatic);");
  for (const char* title : {"Editor", "Browser", "Compiler"}) {
    query_.SetString("Title", title);
    query_.SetBool("IsStatic", false);
    query_.ExecSQL();
  }
  query_.SetSQL(Text(TStatement::LastIdentity));
  query_.Open();
  const std::int64_t lastId = query_.AsInteger("LastID");
  query_.SetSQL("SELECT Id FROM SoftwareTitles WHERE Title = 'Compiler'");
  query_.Open();
  EXPECT_EQ(query_.AsInteger("Id"), lastId);
  EXPECT_EQ(lastId, 3);
}

TEST_F(JetSemanticsTest, ComputerNamesMatchWithoutCaseThroughTheIndex) {
  AddComputer("PC-Alpha", 0);
  const std::int64_t beta = AddComputer("PC-Beta", 0);
  // "pc-BETA" must match "PC-Beta" and no other row.
  query_.SetSQL(Text(TStatement::GetComputerID));
  query_.SetString("ComputerName", "pc-BETA");
  query_.Open();
  ASSERT_FALSE(query_.Eof());
  EXPECT_EQ(query_.AsInteger("Id"), beta);
  query_.Next();
  EXPECT_TRUE(query_.Eof());

  // The translated lookup is explained, and each plan row's detail column is collected. The plan
  // must name the ComputerName index, so the caseless match still uses the index.
  query_.SetSQL("EXPLAIN QUERY PLAN " + TranslateJetSql(Text(TStatement::GetComputerID)));
  query_.Open();
  std::string plan;
  for (; !query_.Eof(); query_.Next()) plan += query_.AsString("detail") + "\n";
  EXPECT_NE(plan.find("INDEX ComputerName"), std::string::npos) << plan;
}

TEST_F(JetSemanticsTest, TopOneOrderedDescendingIsTheHighest) {
  query_.SetSQL("INSERT INTO DBVersions (Version,Name) VALUES (:Version,'Quenlar Server');");
  // Versions go in out of order, and 10 must sort above 7 numerically. TOP 1 must leave exactly
  // one row.
  for (int version : {3, 10, 7}) {
    query_.SetInteger("Version", version);
    query_.ExecSQL();
  }
  query_.SetSQL("SELECT TOP 1 * FROM DBVersions ORDER BY Version DESC;");
  query_.Open();
  ASSERT_FALSE(query_.Eof());
  EXPECT_EQ(query_.AsInteger("Version"), 10);
  query_.Next();
  EXPECT_TRUE(query_.Eof());
}

TEST_F(JetSemanticsTest, TitlesAreUniqueWithoutCase) {
  query_.SetSQL("INSERT INTO SoftwareTitles (Title,IsStatic) VALUES (:Title,FALSE);");
  query_.SetString("Title", "Office");
  query_.ExecSQL();
  // The same text is rerun with only Title rebound. The unique index compares without case, so
  // "OFFICE" collides with "Office" and ExecSQL throws.
  query_.SetString("Title", "OFFICE");
  EXPECT_THROW(query_.ExecSQL(), EDatabaseError);
}

}  // namespace
}  // namespace quenlar
