#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>

#include "jet_test_schema.h"
#include "storage/jet/jet_connection.h"
#include "storage/jet/jet_dialect.h"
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

TEST_F(JetStatementsTest, EveryStatementTextCompiles) {
  ASSERT_EQ(InventoryStatementsJet().size(), 42u);
  for (const std::string& statement : InventoryStatementsJet()) {
    EXPECT_NO_THROW(connection_.Prepare(statement))
        << statement << "\n→ " << TranslateJetSql(statement);
  }
}

TEST_F(JetStatementsTest, NoStatementKeepsJetSyntax) {
  for (const std::string& statement : InventoryStatementsJet()) {
    const std::string sqlite = TranslateJetSql(statement);
    for (const char* jetOnly : {"TOP ", "@@", "UCASE", "TRUE", "FALSE", "True", "False"}) {
      EXPECT_EQ(sqlite.find(jetOnly), std::string::npos) << jetOnly << " in " << sqlite;
    }
  }
}

TEST_F(JetStatementsTest, SchemaHasNumberedKeysAndCaselessText) {
  sqlite3_stmt* statement =
      connection_.Prepare("SELECT sql FROM sqlite_master WHERE name = 'SoftwareTitles'");
  ASSERT_EQ(sqlite3_step(statement), SQLITE_ROW);
  const std::string sql = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
  sqlite3_reset(statement);
  EXPECT_NE(sql.find("Id INTEGER PRIMARY KEY AUTOINCREMENT"), std::string::npos) << sql;
  EXPECT_NE(sql.find("Title TEXT(255) COLLATE NOCASE,"), std::string::npos) << sql;
}

}  // namespace
}  // namespace quenlar
