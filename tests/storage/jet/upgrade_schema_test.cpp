// The shipped database files: the template (bin/Quenlar.mdb) and the upgrade scripts
// (bin/upgrade/Microsoft Jet Database/N.sql), run through the Jet adapter as the probe runs
// them, must give the tables and columns the program relies on.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "storage/jet/jet_connection.h"
#include "storage/jet/jet_dialect.h"
#include "storage/jet/jet_query.h"
#include "storage/jet/quenlar_db_sql.h"
#include "storage/jet/upgrade_script.h"
#include "temp_dir.h"
#include "util/string_utils.h"

namespace quenlar {
namespace {

// The last script the tests run, and the version VersionNumber must report once all scripts have
// run.
constexpr int kTargetVersion = 10;

// An unset variable gives an empty path, so the template is looked up as a relative "Quenlar.mdb"
// and SetUp's assertion fails with its hint.
std::filesystem::path BinDir() {
  const char* bin = std::getenv("QUENLAR_BIN_DIR");
  return bin == nullptr ? std::filesystem::path() : std::filesystem::path(bin);
}

std::string ReadFile(const std::filesystem::path& path) {
  // Binary mode passes the bytes, including line endings, to SplitLines unchanged. Callers check
  // that the file exists first, since a missing file would read as empty.
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Column names of a table, as SQLite reports them; empty when the table does not exist.
std::set<std::string> Columns(TJetConnection& connection, const std::string& table) {
  std::set<std::string> names;
  sqlite3_stmt* statement = nullptr;
  // The raw handle skips the Jet translation. Column 1 of table_info is the column name, and an
  // unknown table gives no rows, hence an empty set.
  std::string sql = "PRAGMA table_info(" + table + ")";
  if (sqlite3_prepare_v2(connection.Handle(), sql.c_str(), -1, &statement, nullptr) != SQLITE_OK)
    return names;
  while (sqlite3_step(statement) == SQLITE_ROW) {
    names.insert(reinterpret_cast<const char*>(sqlite3_column_text(statement, 1)));
  }
  sqlite3_finalize(statement);
  return names;
}

// Keeps the order of want, so a failure lists missing columns in kTables order.
std::vector<std::string> Missing(const std::set<std::string>& have,
                                 const std::vector<std::string>& want) {
  std::vector<std::string> missing;
  for (const auto& name : want) {
    if (!have.contains(name)) missing.push_back(name);
  }
  return missing;
}

// Separates names with ", ". Empty input gives "", which is what a passing check compares against.
std::string Joined(const std::vector<std::string>& names) {
  std::string text;
  for (const auto& name : names) text += (text.empty() ? "" : ", ") + name;
  return text;
}

struct TTableCase {
  const char* table;
  std::vector<std::string> columns;
};

// Only the presence of each column is checked, not its type. Extra columns in the database are
// allowed.
const TTableCase kTables[] = {
    {"Computers",
     {"Id",
      "IsOnline",
      "IsLoggedOn",
      "ComputerName",
      "CPUAchitecture",
      "SerialNumber",
      "Model",
      "Manufacturer",
      "ChassisType",
      "PlatformID",
      "VersionMajor",
      "VersionMinor",
      "sv101Type",
      "Comment",
      "TzsType",
      "UserName",
      "LogonDomain",
      "OSProductName",
      "OSCurrentVersion",
      "OSCurrentType",
      "OSCurrentBuildNumber",
      "OSSystemRoot",
      "OSProductID",
      "OSRegisteredOwner",
      "OSRegisteredOrganization",
      "OSServicePackVersion",
      "OSInstallDate",
      "NetworkInfoIP",
      "NetworkInfoGateway",
      "NetworkSubnetMask",
      "NetworkInfoMAC",
      "IPAddressStr",
      "IPGatewayStr",
      "IPSubnetMaskStr",
      "MACAddressStr",
      "IPNetworkStr",
      "IsServerOS",
      "IsDNSServer",
      "IsDHCPServer",
      "IsWinsServer",
      "IsDC",
      "IsPDC",
      "IsBDC",
      "IsSQL",
      "IsTimeServer",
      "IsPrintServer",
      "IsDialinServer",
      "IsTerminalServer",
      "IsMSCSSevrer",
      "IsLocalBrowser",
      "IsDomainMasterBrowser",
      "IsMasterBrowser",
      "IsBackupBrowser",
      "IsPotentialBrowser",
      "AlertDiskUnder20Perc",
      "AlertDiskUnder10Perc",
      "AlertsPresent",
      "MemTotalPhysicalMB",
      "AddedDate",
      "DeletedDate",
      "LastOnline",
      "LastUserUpdate",
      "LastHWUpdate",
      "LastSWUpdate",
      "LastBootTime",
      "LastAltered",
      "CluIsCluster",
      "CluIsVirtual",
      "CluClusterName",
      "CluNodeCount",
      "ComputerState"}},
    {"SoftwareTitles", {"Id", "Title", "AddedDate", "DeletedDate", "IsStatic"}},
    {"SoftwareInstalls", {"Id", "ComputerId", "TitleId", "AddedDate", "DeletedDate", "IsStatic"}},
    {"CPUs",
     {"ComputerId", "CPUNumber", "IDString", "VendorID", "ProcessorNameString", "FeatureSet",
      "MHZ"}},
    {"Disks",
     {"ComputerId", "DiskNumber", "DriveLetter", "FreeMB", "SizeMB", "FreePerc", "IsRemovable",
      "Type"}},
    {"DBVersions", {"Version", "Name", "Notes", "ChangeTime"}},
};

// A new inventory database made as the probe makes it: a copy of the built template.
class UpgradeSchemaTest : public testing::Test {
 protected:
  void SetUp() override {
    bin_ = BinDir();
    // The test works on a copy so the built template stays untouched. The new temp directory
    // guarantees that copy_file finds no existing target.
    std::filesystem::path templ = bin_ / "Quenlar.mdb";
    ASSERT_TRUE(std::filesystem::is_regular_file(templ))
        << templ << " is missing (QUENLAR_BIN_DIR, target quenlar_template_db)";
    path_ = temp_.Path() / "qsr.mdb";
    std::filesystem::copy_file(templ, path_);
    connection_.Open(path_.string());
  }

  // Runs script `version` in one transaction and records the version, as the probe does.
  void Upgrade(int version) {
    SCOPED_TRACE("script " + std::to_string(version) + ".sql");
    // ReplaceAll turns any backslash in the returned path into a forward slash, which
    // std::filesystem reads as a separator on every platform.
    std::filesystem::path script = ReplaceAll(UpgradeScriptPath(bin_.string(), version), "\\", "/");
    ASSERT_TRUE(std::filesystem::is_regular_file(script))
        << script << " is missing (target quenlar_upgrade_scripts)";
    // The file is split into lines, then into statements; a script with none fails the test.
    std::vector<std::string> statements = SplitUpgradeScript(SplitLines(ReadFile(script)));
    ASSERT_FALSE(statements.empty());
    // If a statement fails, the rollback comes before FAIL so the connection is not left inside a
    // transaction. FAIL returns from Upgrade, which skips the version row and the commit.
    connection_.BeginTrans();
    for (const auto& statement : statements) {
      try {
        connection_.Execute(statement);
      } catch (const std::exception& error) {
        connection_.RollbackTrans();
        FAIL() << error.what() << "\nin:\n" << statement;
      }
    }
    // The version row goes into the same transaction as the script, so a failed script records no
    // version.
    connection_.Execute("INSERT INTO DBVersions (Version,Name,Notes,ChangeTime) VALUES (" +
                        std::to_string(version) + ",'Quenlar Server','Upgrade',Now());");
    connection_.CommitTrans();
  }

  void UpgradeRange(int from, int to) {
    // The range is inclusive. ASSERT_NO_FATAL_FAILURE stops at the first failing script, so later
    // scripts never run on a partly built schema.
    for (int version = from; version <= to; ++version) {
      ASSERT_NO_FATAL_FAILURE(Upgrade(version));
    }
  }

  std::int64_t Count(const std::string& jetSql) {
    TJetQuery query(connection_);
    query.SetSQL(jetSql);
    query.Open();
    // -1 marks a missing row, which is distinct from a real count of 0.
    return query.Eof() ? -1 : query.AsInteger("N");
  }

  TTempDir temp_;
  std::filesystem::path bin_;
  std::filesystem::path path_;
  TJetConnection connection_;
};

TEST_F(UpgradeSchemaTest, TemplateHoldsOnlyAnEmptyVersionTable) {
  // sqlite_-prefixed internal tables are excluded, so the empty template must hold exactly one
  // user table: the empty DBVersions, ready for script 0.
  EXPECT_EQ(Count("SELECT COUNT(*) AS N FROM sqlite_master WHERE type = 'table' AND "
                  "name NOT LIKE 'sqlite%';"),
            1);
  EXPECT_EQ(Columns(connection_, "DBVersions"),
            (std::set<std::string>{"Version", "Name", "Notes", "ChangeTime"}));
  EXPECT_EQ(Count("SELECT COUNT(*) AS N FROM DBVersions;"), 0);
}

TEST_F(UpgradeSchemaTest, AllScriptsGiveEveryTableAndColumnTheProgramUses) {
  ASSERT_NO_FATAL_FAILURE(UpgradeRange(0, kTargetVersion));
  for (const auto& table : kTables) {
    std::set<std::string> have = Columns(connection_, table.table);
    EXPECT_FALSE(have.empty()) << "table " << table.table << " is missing";
    EXPECT_EQ(Joined(Missing(have, table.columns)), "") << "columns missing in " << table.table;
  }
  TJetQuery version(connection_);
  // VersionNumber must see the version row the last Upgrade added, which is 10.
  version.SetSQL(jet_sql::Text(jet_sql::TStatement::VersionNumber));
  version.Open();
  ASSERT_FALSE(version.Eof());
  EXPECT_EQ(version.AsInteger("Version"), kTargetVersion);
}

TEST_F(UpgradeSchemaTest, EveryStatementOfTheDataModulePreparesAgainstTheScriptsSchema) {
  ASSERT_NO_FATAL_FAILURE(UpgradeRange(0, kTargetVersion));
  // The same texts as the statement-table test, now prepared against the schema the shipped
  // scripts build.
  for (const jet_sql::TStatementText& entry : jet_sql::Statements()) {
    EXPECT_NO_THROW(connection_.Prepare(entry.text))
        << entry.name << "\n→ " << TranslateJetSql(entry.text);
  }
}

TEST_F(UpgradeSchemaTest, ComputerNameLookupIgnoresCaseAndUsesTheIndex) {
  ASSERT_NO_FATAL_FAILURE(UpgradeRange(0, kTargetVersion));
  // This is the first row in a fresh Computers table, so its Id is 1.
  connection_.Execute(
      "INSERT INTO Computers (ComputerName,AddedDate,LastAltered) VALUES "
      "('Ws-Alpha',Now(),Now());");
  const std::string& lookup = jet_sql::Text(jet_sql::TStatement::GetComputerID);
  TJetQuery query(connection_);
  query.SetSQL(lookup);
  query.SetString("ComputerName", "WS-ALPHA");
  query.Open();
  ASSERT_FALSE(query.Eof());
  EXPECT_EQ(query.AsInteger("Id"), 1);
  // The cursor is closed before the raw statement runs on the same connection.
  query.Close();

  std::string plan;
  sqlite3_stmt* statement = nullptr;
  std::string explain = "EXPLAIN QUERY PLAN " + TranslateJetSql(lookup);
  ASSERT_EQ(sqlite3_prepare_v2(connection_.Handle(), explain.c_str(), -1, &statement, nullptr),
            SQLITE_OK)
      << explain;
  while (sqlite3_step(statement) == SQLITE_ROW) {
    // Column 3 of EXPLAIN QUERY PLAN output is the detail text. The index name expected here is
    // the one the scripts create.
    plan += reinterpret_cast<const char*>(sqlite3_column_text(statement, 3));
    plan += "\n";
  }
  sqlite3_finalize(statement);
  EXPECT_NE(plan.find("idxComputersComputerName"), std::string::npos) << plan;
}

TEST_F(UpgradeSchemaTest, NewRowsStartWithEveryFlagFalse) {
  ASSERT_NO_FATAL_FAILURE(UpgradeRange(0, kTargetVersion));
  // Only ComputerName is set. A null flag would not satisfy `= FALSE` and the count would be 0, so
  // the scripts must give every listed flag a false default.
  connection_.Execute("INSERT INTO Computers (ComputerName) VALUES ('WS1');");
  EXPECT_EQ(Count("SELECT COUNT(*) AS N FROM Computers WHERE IsOnline = FALSE AND "
                  "IsLoggedOn = FALSE AND IsServerOS = FALSE AND IsDC = FALSE AND "
                  "IsMSCSSevrer = FALSE AND CluIsVirtual = FALSE AND AlertsPresent = FALSE AND "
                  "AlertDiskUnder20Perc = FALSE AND AlertDiskUnder10Perc = FALSE;"),
            1);
}

TEST_F(UpgradeSchemaTest, RowsFromAnOlderVersionSurviveTheLaterScripts) {
  // Rows are written against the version-5 schema, then scripts 6 to 10 run over them. The rows
  // leave IsStatic and LastAltered unset.
  ASSERT_NO_FATAL_FAILURE(UpgradeRange(0, 5));
  connection_.Execute(
      "INSERT INTO Computers (ComputerName,ComputerState,NetworkInfoMAC,AddedDate) "
      "VALUES ('OLD1',3,281474976710655,Now());");
  connection_.Execute("INSERT INTO SoftwareTitles (Title,AddedDate) VALUES ('Old Title',Now());");
  connection_.Execute(
      "INSERT INTO SoftwareInstalls (ComputerId,TitleId,AddedDate) VALUES (1,1,Now());");
  ASSERT_NO_FATAL_FAILURE(UpgradeRange(6, kTargetVersion));

  // The title cache loads titles that are not static; an old title must be one of them.
  EXPECT_EQ(Count("SELECT COUNT(*) AS N FROM SoftwareTitles WHERE isStatic = FALSE;"), 1);
  EXPECT_EQ(Count("SELECT COUNT(*) AS N FROM SoftwareInstalls WHERE IsStatic = FALSE;"), 1);
  // Version 7 counts the rows it found as altered.
  EXPECT_EQ(Count("SELECT COUNT(*) AS N FROM Computers WHERE LastAltered IS NOT NULL;"), 1);
  // The version-10 migration reads the old state; the MAC keeps all 48 bits.
  TJetQuery query(connection_);
  // Mirrors the Version10Select columns, plus the MAC column.
  query.SetSQL("SELECT ID, sv101Type, ComputerState, NetworkInfoMAC FROM Computers;");
  query.Open();
  ASSERT_FALSE(query.Eof());
  EXPECT_EQ(query.AsInteger("ComputerState"), 3);
  // 281474976710655 is 2^48 − 1. A double holds integers exactly up to 2^53, so an exact
  // comparison is sound.
  EXPECT_EQ(query.AsFloat("NetworkInfoMAC"), 281474976710655.0);
}

}  // namespace
}  // namespace quenlar
