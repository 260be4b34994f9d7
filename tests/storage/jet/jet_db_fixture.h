#pragma once
// A database at the current schema version in a temporary folder, built as the probe builds it:
// the template copied, then every upgrade script run.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "inventory/machine_info.h"
#include "log_recorder.h"
#include "storage/jet/dm_quenlar_db.h"
#include "storage/jet/jet_query.h"
#include "temp_dir.h"

namespace quenlar {

// The Boolean (YESNO) columns of every table, as "Table.Column".
inline std::vector<std::string> BooleanColumns(TJetConnection& connection) {
  TJetQuery query(connection);
  query.SetSQL(
      "SELECT m.name AS TableName, c.name AS ColumnName FROM sqlite_master AS m, "
      "pragma_table_info(m.name) AS c WHERE m.type = 'table' AND c.type = 'YESNO' "
      "ORDER BY m.name, c.cid;");
  std::vector<std::string> columns;
  for (query.Open(); !query.Eof(); query.Next()) {
    columns.push_back(query.AsString("TableName") + "." + query.AsString("ColumnName"));
  }
  return columns;
}

// "Table.Column = value" for every stored Boolean that is neither Jet's true (-1) nor its
// false (0); NULL is neither.
inline std::vector<std::string> NonJetBooleans(TJetConnection& connection) {
  std::vector<std::string> found;
  for (const std::string& column : BooleanColumns(connection)) {
    const std::string table = column.substr(0, column.find('.'));
    const std::string name = column.substr(column.find('.') + 1);
    TJetQuery query(connection);
    query.SetSQL("SELECT " + name + " AS V FROM " + table + " WHERE " + name + " IS NULL OR " +
                 name + " NOT IN (-1, 0);");
    for (query.Open(); !query.Eof(); query.Next()) {
      found.push_back(column + " = " + (query.IsNull("V") ? "NULL" : query.AsString("V")));
    }
  }
  return found;
}

inline std::filesystem::path BuiltProgramDir() {
  const char* dir = std::getenv("QUENLAR_BIN_DIR");
  return dir != nullptr ? std::filesystem::path(dir) : std::filesystem::path();
}

class JetDbTest : public ::testing::Test {
 protected:
  TTempDir dir_;
  TdmQuenlar_DB db_;
  std::vector<TLoggedLine> log_;

  std::string DbPath() const { return (dir_.Path() / "qsr.mdb").string(); }

  void SetUp() override {
    db_.ProgramDir = BuiltProgramDir().string();
    db_.OnLog = [this](const std::string& msg, int level, const std::string& procName,
                       const std::string&) {
      log_.push_back({msg, level, procName});
    };
    std::filesystem::copy_file(BuiltProgramDir() / "Quenlar.mdb", DbPath());
    db_.OpenDatabase(DbPath());
    db_.CheckAndUpgradeDB();
    ASSERT_EQ(db_.DBVersion(), 10);
    log_.clear();
  }

  // A second connection to the same file, for checking what the data module stored.
  std::unique_ptr<TJetConnection> Inspect() {
    auto connection = std::make_unique<TJetConnection>();
    connection->Open(DbPath());
    return connection;
  }

  bool Logged(const std::string& msg, int level) const {
    for (const auto& line : log_) {
      if (line.msg == msg && line.level == level) return true;
    }
    return false;
  }

  static TMachineInfoRec_QS2 Computer(const std::string& name) {
    TMachineInfoRec_QS2 record;
    record.ComputerName = name;
    record.IsOnline = true;
    record.PlatformID = 500;
    record.VersionMajor = 5;
    record.VersionMinor = 1;
    record.CPUAchitecture = 1;
    return record;
  }
};

}  // namespace quenlar
