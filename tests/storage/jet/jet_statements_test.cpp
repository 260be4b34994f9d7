/*
 * Checks the data module's statement table and how its texts meet the inventory schema. There must
 * be one entry per TStatement id in id order, with unique names and non-empty texts. Every text
 * must prepare, no Jet-only syntax may survive translation, and the created tables must use SQLite
 * autoincrement keys and caseless text. The table check needs no database, so it is a plain TEST
 * rather than a fixture test.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <set>
#include <string>

#include "jet_test_schema.h"
#include "storage/jet/jet_connection.h"
#include "storage/jet/jet_dialect.h"
#include "storage/jet/quenlar_db_sql.h"
#include "temp_dir.h"

namespace quenlar {
namespace {

class JetStatementsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = (dir_.Path() / "qsr.mdb").string();
    CreateInventoryDatabase(path_);
    connection_.Open(path_);
  }

  TTempDir dir_;
  std::string path_;
  TJetConnection connection_;
};

using jet_sql::Statements;
using jet_sql::TStatement;

TEST(JetStatementTableTest, IndexedByStatementAndNamedOnce) {
  // The expected count must change whenever a statement is added or removed.
  ASSERT_EQ(Statements().size(), 42u);
  std::set<std::string_view> names;
  for (std::size_t i = 0; i < Statements().size(); ++i) {
    const jet_sql::TStatementText& entry = Statements()[i];
    EXPECT_EQ(static_cast<std::size_t>(entry.id), i) << entry.name;
    // Compared by address: Text(id) must return a reference to the entry's own string, not a copy.
    EXPECT_EQ(&jet_sql::Text(entry.id), &entry.text) << entry.name;
    EXPECT_TRUE(names.insert(entry.name).second) << entry.name;
    EXPECT_FALSE(entry.text.empty()) << entry.name;
  }
  EXPECT_EQ(jet_sql::Text(TStatement::LastIdentity), "SELECT @@IDENTITY AS LastID;");
  EXPECT_EQ(jet_sql::Text(TStatement::Version10Select),
            "SELECT ID, sv101Type, ComputerState FROM Computers;");
}

TEST_F(JetStatementsTest, EveryStatementTextCompiles) {
  for (const jet_sql::TStatementText& entry : Statements()) {
    // On failure the message shows both the Jet text and its translation.
    EXPECT_NO_THROW(connection_.Prepare(entry.text))
        << entry.name << ": " << entry.text << "\n→ " << TranslateJetSql(entry.text);
  }
}

TEST_F(JetStatementsTest, NoStatementKeepsJetSyntax) {
  for (const jet_sql::TStatementText& entry : Statements()) {
    const std::string sqlite = TranslateJetSql(entry.text);
    // std::string::find is case-sensitive, so each Boolean spelling is listed separately.
    for (const char* jetOnly : {"TOP ", "@@", "UCASE", "TRUE", "FALSE", "True", "False"}) {
      EXPECT_EQ(sqlite.find(jetOnly), std::string::npos)
          << entry.name << ": " << jetOnly << " in " << sqlite;
    }
  }
}

TEST_F(JetStatementsTest, SchemaHasNumberedKeysAndCaselessText) {
  sqlite3_stmt* statement =
      connection_.Prepare("SELECT sql FROM sqlite_master WHERE name = 'SoftwareTitles'");
  ASSERT_EQ(sqlite3_step(statement), SQLITE_ROW);
  // The text is copied into sql before the reset, because SQLite's column pointer is valid only
  // until the statement is stepped again or reset.
  const std::string sql = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
  sqlite3_reset(statement);
  EXPECT_NE(sql.find("Id INTEGER PRIMARY KEY AUTOINCREMENT"), std::string::npos) << sql;
  // The comma must follow NOCASE directly, so the Jet WITH COMPRESSION clause must be gone.
  EXPECT_NE(sql.find("Title TEXT(255) COLLATE NOCASE,"), std::string::npos) << sql;
}

}  // namespace
}  // namespace quenlar
