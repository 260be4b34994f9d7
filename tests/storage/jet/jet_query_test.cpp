/*
 * Exercises TJetQuery against a new database file in a temporary directory. It covers named
 * parameters, field reads with their conversions, null reads, errors for a missing field or row,
 * independent cursors on one text, and transactions on the shared connection. Each test runs the
 * fixture's SetUp, which creates the file, opens connection_ and creates table T. The test then
 * drives query_ in a fixed order: SetSQL, the Set* binders, then ExecSQL or Open, and reads only
 * while a row is current.
 */
#include <gtest/gtest.h>

#include <string>

#include "storage/jet/jet_connection.h"
#include "storage/jet/jet_query.h"
#include "temp_dir.h"

namespace quenlar {
namespace {

class JetQueryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string path = (dir_.Path() / "q.mdb").string();
    // The file must exist before Open. The table uses Jet column types (COUNTER, YESNO, DATETIME),
    // so the Jet DDL goes through connection_.Execute.
    CreateJetDatabase(path);
    connection_.Open(path);
    connection_.Execute(
        "CREATE TABLE T (Id COUNTER PRIMARY KEY, Name TEXT(50), Amount DOUBLE, Flag YESNO, "
        "Stamp DATETIME)");
  }

  // Uses its own TJetQuery so that query_'s text, bindings and cursor are left as the test set
  // them. COUNT(*) always gives one row, read through the alias N.
  std::int64_t Count() {
    TJetQuery count(connection_);
    count.SetSQL("SELECT COUNT(*) AS N FROM T");
    count.Open();
    return count.AsInteger("N");
  }

  // Declaration order matters: connection_ must exist before query_ binds to it. Members are
  // destroyed in reverse, so query_ goes first, then connection_, then the directory.
  TTempDir dir_;
  TJetConnection connection_;
  TJetQuery query_{connection_};
};

// The test expects parameter names to match without case in HasParam and in every setter, and a
// setter on an unknown name to be ignored rather than throw.
TEST_F(JetQueryTest, ParametersMatchWithoutCaseAndUnknownOnesAreSkipped) {
  query_.SetSQL("INSERT INTO T (Name,Amount,Flag,Stamp) VALUES (:Name,:Amount,:Flag,:Stamp)");
  EXPECT_TRUE(query_.HasParam("NAME"));
  EXPECT_FALSE(query_.HasParam("Missing"));
  query_.SetString("nAmE", "Zoë");
  query_.SetFloat("AMOUNT", 2.5);
  query_.SetBool("flag", true);
  query_.SetDateTime("Stamp", 40000.5);
  query_.SetInteger("NotThere", 1);  // skipped
  EXPECT_EQ(query_.ExecSQL(), 1);

  // SetSQL with a new text starts fresh bindings; :ID is bound under the lower-case name "id".
  query_.SetSQL("SELECT * FROM T WHERE Id = :ID");
  query_.SetInteger("id", connection_.LastInsertId());
  query_.Open();
  ASSERT_FALSE(query_.Eof());
  EXPECT_EQ(query_.AsString("name"), "Zoë");
  EXPECT_DOUBLE_EQ(query_.AsFloat("Amount"), 2.5);
  EXPECT_EQ(query_.AsInteger("Amount"), 2);  // 2.5 to even
  // A YESNO true reads as Jet's -1 through AsInteger and as true through AsBool.
  EXPECT_EQ(query_.AsInteger("FLAG"), -1);
  EXPECT_TRUE(query_.AsBool("Flag"));
  EXPECT_DOUBLE_EQ(query_.AsFloat("Stamp"), 40000.5);
  // Id is 1 because this is the first row of a fresh table; AsFloat also converts an integer
  // column.
  EXPECT_DOUBLE_EQ(query_.AsFloat("Id"), 1.0);
  EXPECT_TRUE(query_.FieldExists("STAMP"));
  EXPECT_FALSE(query_.FieldExists("Nope"));
}

// Reads of a null field give 0, false or "" while IsNull reports true. A parameter that is never
// bound is stored as null.
TEST_F(JetQueryTest, UnboundParameterIsNull) {
  query_.SetSQL("INSERT INTO T (Name,Amount) VALUES (:Name,:Amount)");
  query_.SetString("Name", "only name");
  query_.ExecSQL();
  // Bindings do not leak into the next use of the same text.
  query_.SetSQL("INSERT INTO T (Name,Amount) VALUES (:Name,:Amount)");
  query_.SetFloat("Amount", 3.5);
  query_.ExecSQL();
  query_.SetSQL("SELECT * FROM T ORDER BY Id");
  // ORDER BY Id puts the Name-only row first: its Amount and Flag were never set.
  query_.Open();
  EXPECT_TRUE(query_.IsNull("Amount"));
  EXPECT_EQ(query_.AsFloat("Amount"), 0.0);
  EXPECT_EQ(query_.AsInteger("Flag"), 0);
  EXPECT_FALSE(query_.AsBool("Flag"));
  query_.Next();
  EXPECT_TRUE(query_.IsNull("Name"));
  EXPECT_EQ(query_.AsString("Name"), "");
  // The second row's 3.5 reads back as the text "3.5" through AsString.
  EXPECT_EQ(query_.AsString("Amount"), "3.5");
}

// On an empty result Eof is true at once. A missing field is reported by name even then; an
// existing field still throws because there is no current row.
TEST_F(JetQueryTest, MissingFieldAndNoRowAreErrors) {
  query_.SetSQL("SELECT Name FROM T");
  query_.Open();
  EXPECT_TRUE(query_.Eof());
  try {
    query_.AsString("Title");
    FAIL() << "read a missing field";
  } catch (const EDatabaseError& error) {
    EXPECT_EQ(error.Message(), "Field 'Title' not found");
  }
  EXPECT_THROW(query_.AsString("Name"), EDatabaseError);  // no current row
}

// Each TJetQuery keeps its own cursor on identical text. Reopening inner restarts it at "a", so
// each outer row pairs with "a": "a"+"a", "b"+"a", "c"+"a" gives "aabaca".
TEST_F(JetQueryTest, TwoQueriesOnTheSameTextDoNotDisturbEachOther) {
  for (const char* name : {"a", "b", "c"}) {
    query_.SetSQL("INSERT INTO T (Name) VALUES (:Name)");
    query_.SetString("Name", name);
    query_.ExecSQL();
  }
  TJetQuery outer(connection_);
  TJetQuery inner(connection_);
  outer.SetSQL("SELECT Name FROM T ORDER BY Name");
  inner.SetSQL("SELECT Name FROM T ORDER BY Name");
  outer.Open();
  std::string seen;
  for (; !outer.Eof(); outer.Next()) {
    inner.Open();
    seen += outer.AsString("Name") + inner.AsString("Name");
  }
  EXPECT_EQ(seen, "aabaca");
}

// Commit keeps the first row and rollback drops the second, so Count stays 1. The nested
// BeginTrans throws but leaves the outer transaction open for RollbackTrans. A rollback with
// nothing open is a no-op; a commit with nothing open throws.
TEST_F(JetQueryTest, TransactionsCommitAndRollBack) {
  query_.SetSQL("INSERT INTO T (Name) VALUES (:Name)");
  connection_.BeginTrans();
  EXPECT_TRUE(connection_.InTransaction());
  query_.SetString("Name", "kept");
  query_.ExecSQL();
  connection_.CommitTrans();
  EXPECT_FALSE(connection_.InTransaction());
  EXPECT_EQ(Count(), 1);

  connection_.BeginTrans();
  query_.SetString("Name", "dropped");
  query_.ExecSQL();
  EXPECT_THROW(connection_.BeginTrans(), EDatabaseError);  // they do not nest
  connection_.RollbackTrans();
  EXPECT_FALSE(connection_.InTransaction());
  EXPECT_EQ(Count(), 1);
  EXPECT_NO_THROW(connection_.RollbackTrans());  // outside a transaction
  EXPECT_THROW(connection_.CommitTrans(), EDatabaseError);
}

TEST_F(JetQueryTest, ExecSqlCountsChangedRowsAndReportsErrors) {
  // One Execute call runs two statements separated by semicolons.
  connection_.Execute("INSERT INTO T (Name) VALUES ('x'); INSERT INTO T (Name) VALUES ('y');");
  query_.SetSQL("UPDATE T SET Flag = TRUE WHERE Name <> :Name");
  query_.SetString("Name", "X");  // text compares without case
  // 'x' equals 'X' without case, so only the 'y' row changes.
  EXPECT_EQ(query_.ExecSQL(), 1);
  query_.SetSQL("DELETE FROM Nowhere WHERE Id = :Id");
  try {
    // SetSQL sits outside the try, so the test requires the error to surface at the first bind.
    // The message is SQLite's own text.
    query_.SetInteger("Id", 1);
    FAIL() << "prepared a missing table";
  } catch (const EDatabaseError& error) {
    EXPECT_EQ(error.Message(), "no such table: Nowhere");
  }
}

}  // namespace
}  // namespace quenlar
