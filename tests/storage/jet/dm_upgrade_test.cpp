/*
 * Tests the data module's schema upgrade. Each test copies the template database and the shipped
 * upgrade scripts into its own temporary folder, points the module's ProgramDir at that copy and
 * calls CheckAndUpgradeDB. It then checks DBVersion, the DBVersions rows read back over a separate
 * connection, the log lines caught by OnLog and the data migrated into Computers. UpgradeTo stops
 * an upgrade part way by hiding one script, which is how tests start from version 8 or from just
 * below a faulted version. MigrationFaultTest reuses this fixture, with a parameter that breaks
 * one version's row migration through a trigger.
 */
#include <algorithm>
#include <fstream>
#include <ostream>

#include "jet_db_fixture.h"

namespace quenlar {
namespace {

// A database built from the template in a folder of its own, with a copy of the shipped
// upgrade scripts that a test may change.
class UpgradeTest : public ::testing::Test {
 protected:
  // dir_ is declared before scripts_ so that it is built first: scripts_'s initializer reads
  // dir_.Path(), and members are initialized in declaration order.
  TTempDir dir_;
  TdmQuenlar_DB db_;
  std::vector<TLoggedLine> log_;
  std::filesystem::path scripts_ = dir_.Path() / "program" / "upgrade" / "Microsoft Jet Database";

  std::string DbPath() const { return (dir_.Path() / "qsr.mdb").string(); }

  void SetUp() override {
    // The scripts go under this test's own folder, so WriteScript and the removals below touch no
    // other test's copy.
    std::filesystem::create_directories(scripts_);
    std::filesystem::copy(BuiltProgramDir() / "upgrade" / "Microsoft Jet Database", scripts_);
    std::filesystem::copy_file(BuiltProgramDir() / "Quenlar.mdb", DbPath());
    // ProgramDir points at the copied "program" folder, under which the module looks for
    // "upgrade/Microsoft Jet Database/<version>.sql", as the expected path in
    // AMissingScriptFailsItsVersionAndNamesThePath shows.
    db_.ProgramDir = (dir_.Path() / "program").string();
    // OnLog is set before OpenDatabase so that nothing logged while opening is lost; each line
    // keeps its message, level and procedure name.
    db_.OnLog = [this](const std::string& msg, int level, const std::string& procName,
                       const std::string&) {
      log_.push_back({msg, level, procName});
    };
    db_.OpenDatabase(DbPath());
  }

  void WriteScript(int version, const std::string& text) {
    // Binary mode keeps the "\r\n" line ends that the tests write exactly as given.
    std::ofstream out(scripts_ / (std::to_string(version) + ".sql"), std::ios::binary);
    out << text;
  }

  // Reads DBVersions over a connection of its own, so the result reflects what was committed to
  // the file rather than what db_ reports.
  std::vector<std::int64_t> Versions() {
    TJetConnection connection;
    connection.Open(DbPath());
    TJetQuery query(connection);
    query.SetSQL("SELECT Version FROM DBVersions ORDER BY Version;");
    std::vector<std::int64_t> versions;
    for (query.Open(); !query.Eof(); query.Next()) versions.push_back(query.AsInteger("Version"));
    return versions;
  }

  // True when any captured line matches both text and level; the tests expect level 5 for begin
  // and success, 2 for a failed version and 3 for a skipped row.
  bool Logged(const std::string& msg, int level) const {
    for (const auto& line : log_) {
      if (line.msg == msg && line.level == level) return true;
    }
    return false;
  }

  // Brings the database to `version` by hiding the next script for one upgrade.
  void UpgradeTo(int version) {
    // For version 8 this is "9.sql"; with it moved out, CheckAndUpgradeDB applies and records
    // every lower script, then throws on the missing one.
    const std::string next = std::to_string(version + 1) + ".sql";
    std::filesystem::rename(scripts_ / next, dir_.Path() / next);
    EXPECT_THROW(db_.CheckAndUpgradeDB(), Exception);
    // The script is put back before the version is checked, so a later CheckAndUpgradeDB in the
    // same test finds it.
    std::filesystem::rename(dir_.Path() / next, scripts_ / next);
    ASSERT_EQ(db_.DBVersion(), version);
    // Clearing the log leaves only what the test's own upgrade run writes.
    log_.clear();
  }
  void UpgradeToEight() { UpgradeTo(8); }
};

TEST_F(UpgradeTest, ATemplateIsUpgradedThroughEveryScript) {
  // -1 is what the module reports for the template before any script has run; script 0 is the
  // first one applied.
  EXPECT_EQ(db_.DBVersion(), -1);
  db_.CheckAndUpgradeDB();
  EXPECT_EQ(db_.DBVersion(), 10);
  EXPECT_EQ(Versions(), (std::vector<std::int64_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
  // Each of the eleven versions, 0 to 10, logs both a begin and a success line at level 5.
  for (int v = 0; v <= 10; ++v) {
    EXPECT_TRUE(Logged("Begin database upgrade to version : " + std::to_string(v), 5)) << v;
    EXPECT_TRUE(Logged("Database upgrade SUCCESS to version : " + std::to_string(v), 5)) << v;
  }
}

TEST_F(UpgradeTest, AtTheTargetVersionNoScriptIsNeeded) {
  db_.CheckAndUpgradeDB();
  // With every script deleted, any attempt to run one would throw, so a passing second call proves
  // none was needed.
  std::filesystem::remove_all(scripts_);
  log_.clear();
  db_.CheckAndUpgradeDB();
  EXPECT_EQ(db_.DBVersion(), 10);
  EXPECT_EQ(Versions().size(), 11u);
  // An empty log also shows that not even a "Begin database upgrade" line was written.
  EXPECT_TRUE(log_.empty());
}

TEST_F(UpgradeTest, AMissingScriptFailsItsVersionAndNamesThePath) {
  std::filesystem::remove(scripts_ / "9.sql");
  try {
    db_.CheckAndUpgradeDB();
    FAIL() << "no error";
  } catch (const Exception& error) {
    // The expected path joins ProgramDir and the script's relative path with forward slashes.
    std::string path = db_.ProgramDir + "/upgrade/Microsoft Jet Database/9.sql";
    EXPECT_EQ(error.Message(), "The database upgrade file: \"" + path + "\" could not be found.");
  }
  // Scripts 0 to 8 stay committed; only version 9 fails.
  EXPECT_EQ(db_.DBVersion(), 8);
  EXPECT_TRUE(Logged("Database upgrade FAIL to version : 9", 2));
}

TEST_F(UpgradeTest, VersionEightRunsNineAndTenWithTheirMigrations) {
  UpgradeToEight();
  {
    TJetConnection connection;
    connection.Open(DbPath());
    TJetQuery insert(connection);
    insert.SetSQL(
        "INSERT INTO Computers (ComputerName, NetworkInfoIP, NetworkSubnetMask, NetworkInfoMAC, "
        "NetworkInfoGateway, sv101Type, ComputerState) VALUES (:Name, :IP, :Mask, :MAC, :Gateway, "
        ":Type, :State);");
    // Each tuple is name, sv101Type and ComputerState; the three rows differ so that each derived
    // flag is seen both set and cleared.
    const std::tuple<const char*, std::int64_t, std::int64_t> rows[] = {
        {"BOTH", 0x8018, 3}, {"TEN", 0x02000000, 2}, {"NONE", 0, 0}};
    for (auto [name, type, state] : rows) {
      insert.SetString("Name", name);
      insert.SetInteger("IP", 0x0302010A);    // 10.1.2.3
      insert.SetInteger("Mask", 0xFF00FFFF);  // 255.255.0.255, not contiguous
      // The MAC is stored as a floating-point number; its six bytes 00 AA BB CC DD EE, from most
      // to least significant, are the expected MACAddressStr.
      insert.SetFloat("MAC", 0x00AABBCCDDEE);
      insert.SetInteger("Gateway", 0x0102010A);
      insert.SetInteger("Type", type);
      insert.SetInteger("State", state);
      insert.ExecSQL();
    }
  }
  db_.CheckAndUpgradeDB();
  EXPECT_EQ(db_.DBVersion(), 10);
  auto versions = Versions();
  // Only the last two rows are checked, since the earlier versions were recorded by
  // UpgradeToEight.
  EXPECT_EQ(std::vector<std::int64_t>(versions.end() - 2, versions.end()),
            (std::vector<std::int64_t>{9, 10}));

  TJetConnection connection;
  connection.Open(DbPath());
  TJetQuery query(connection);
  // Ordering by name gives BOTH, NONE, TEN, the order of wants below.
  query.SetSQL("SELECT * FROM Computers ORDER BY ComputerName;");
  query.Open();
  struct Want {
    const char* name;
    bool dc, terminal, alert20, alert10, present;
  };
  // With ComputerState 3 both disk alerts are expected, with 2 only the 10% one and with 0 none;
  // AlertsPresent is expected exactly when either alert is set.
  const Want wants[] = {{"BOTH", true, false, true, true, true},
                        {"NONE", false, false, false, false, false},
                        {"TEN", false, true, false, true, true}};
  for (const auto& want : wants) {
    ASSERT_FALSE(query.Eof());
    EXPECT_EQ(query.AsString("ComputerName"), want.name);
    EXPECT_EQ(query.AsString("IPAddressStr"), "10.1.2.3");
    EXPECT_EQ(query.AsString("IPGatewayStr"), "10.1.2.1");
    EXPECT_EQ(query.AsString("IPSubnetMaskStr"), "255.255.0.255");
    EXPECT_EQ(query.AsString("IPNetworkStr"), "10.1.0.3/0");
    EXPECT_EQ(query.AsString("MACAddressStr"), "00:AA:BB:CC:DD:EE");
    EXPECT_EQ(query.AsBool("IsDC"), want.dc) << want.name;
    EXPECT_EQ(query.AsBool("IsTerminalServer"), want.terminal) << want.name;
    EXPECT_EQ(query.AsBool("AlertDiskUnder20Perc"), want.alert20) << want.name;
    EXPECT_EQ(query.AsBool("AlertDiskUnder10Perc"), want.alert10) << want.name;
    EXPECT_EQ(query.AsBool("AlertsPresent"), want.present) << want.name;
    query.Next();
  }
}

TEST_F(UpgradeTest, AFailingStatementRollsItsVersionBack) {
  UpgradeToEight();
  // The script adds a column, then, after a PROCESS; line, fails on a table that does not exist,
  // with that statement split over two lines.
  WriteScript(9,
              "-- a broken upgrade\r\n"
              "ALTER TABLE Computers ADD COLUMN Probe9 LONG;\r\nPROCESS;\r\n"
              "ALTER TABLE NoSuchTable\r\n  ADD COLUMN X LONG;\r\n");
  try {
    db_.CheckAndUpgradeDB();
    FAIL() << "no error";
  } catch (const Exception& error) {
    // The message quotes the failing statement with its continuation line's leading spaces removed
    // and its lines joined by "\r\n"; neither the comment line nor the first statement is part of
    // it.
    EXPECT_NE(error.Message().find(" SQL:\"ALTER TABLE NoSuchTable\r\nADD COLUMN X LONG;\r\n\""),
              std::string::npos)
        << error.Message();
  }
  EXPECT_EQ(db_.DBVersion(), 8);
  EXPECT_TRUE(Logged("Database upgrade FAIL to version : 9", 2));
  // The first statement of the failed version was rolled back with it.
  TJetConnection connection;
  connection.Open(DbPath());
  TJetQuery query(connection);
  query.SetSQL("SELECT * FROM Computers;");
  query.Open();
  EXPECT_FALSE(query.FieldExists("Probe9"));
}

TEST_F(UpgradeTest, ACommentOnlyScriptStillRecordsItsVersion) {
  UpgradeToEight();
  // Line comments, block comments and brace-enclosed text are all that this script holds.
  WriteScript(9, "-- nothing\r\n/* still\r\nnothing */\r\n{ braces\r\n}\r\n");
  // Removing 10.sql makes the run throw right after 9, so the check below shows whether the empty
  // script still counted as applied.
  std::filesystem::remove(scripts_ / "10.sql");
  EXPECT_THROW(db_.CheckAndUpgradeDB(), Exception);
  EXPECT_EQ(db_.DBVersion(), 9);
}

// A row that cannot be migrated is reported and skipped. After some failures, though (a full
// disk, an I/O error), SQLite rolls the whole transaction back, the script's work with it:
// then the version fails, and is not recorded, rather than going on outside the transaction.
// A trigger injects the failure: RAISE(ABORT) undoes the one statement, RAISE(ROLLBACK) the
// whole transaction, as SQLite does after those failures.
struct TMigrationFault {
  // The upgrade whose row migration the trigger breaks.
  int version;
  // The RAISE action spliced into the trigger, ABORT or ROLLBACK.
  const char* raise;
  // Whether the version is expected to be recorded and the run to reach 10.
  bool versionKept;
  const char* scriptColumn;  // a column the version's script adds
};

// gtest calls this to print the parameter in failure messages.
void PrintTo(const TMigrationFault& fault, std::ostream* out) {
  *out << "RAISE(" << fault.raise << ") in version " << fault.version;
}

class MigrationFaultTest : public UpgradeTest,
                           public ::testing::WithParamInterface<TMigrationFault> {};

TEST_P(MigrationFaultTest, AFailedRowIsSkippedUnlessTheTransactionIsGone) {
  const TMigrationFault& fault = GetParam();
  // Starts just below the faulted version, so its script and migration run in the test's own call.
  UpgradeTo(fault.version - 1);
  {
    TJetConnection connection;
    connection.Open(DbPath());
    TJetQuery insert(connection);
    insert.SetSQL(
        "INSERT INTO Computers (ComputerName, NetworkInfoIP, NetworkSubnetMask, sv101Type, "
        "ComputerState) VALUES (:Name, 16777226, 255, 24, 3);");  // 10.0.0.1/8, a DC
    for (const char* name : {"GOOD1", "BAD", "GOOD2"}) {
      insert.SetString("Name", name);
      insert.ExecSQL();
    }
    // The trigger fires only for updates of the BAD row, so the two GOOD rows migrate normally;
    // ABORT undoes only BAD's update, ROLLBACK the whole transaction.
    connection.Execute(std::string("CREATE TRIGGER InjectFault BEFORE UPDATE ON Computers WHEN "
                                   "OLD.ComputerName = 'BAD' BEGIN SELECT RAISE(") +
                       fault.raise + ", 'injected fault'); END;");
  }
  // BAD is the second row inserted, hence ComputerID[2]; the row failure is logged at level 3
  // whether or not the version survives.
  const std::string rowFailure =
      "UpgradeVersion" + std::to_string(fault.version) + " fail. ComputerID[2] injected fault";
  if (fault.versionKept) {
    db_.CheckAndUpgradeDB();
    EXPECT_EQ(db_.DBVersion(), 10);
  } else {
    EXPECT_THROW(db_.CheckAndUpgradeDB(), Exception);
    // A rolled-back version leaves DBVersion at the one before it, and the run throws instead of
    // carrying on.
    EXPECT_EQ(db_.DBVersion(), fault.version - 1);
    EXPECT_TRUE(Logged("Database upgrade FAIL to version : " + std::to_string(fault.version), 2));
  }
  EXPECT_TRUE(Logged(rowFailure, 3));
  const auto versions = Versions();
  // The faulted version appears once in DBVersions when kept and not at all when rolled back.
  EXPECT_EQ(std::count(versions.begin(), versions.end(), fault.version), fault.versionKept ? 1 : 0);

  TJetConnection connection;
  connection.Open(DbPath());
  TJetQuery query(connection);
  query.SetSQL("SELECT * FROM Computers ORDER BY Id;");
  query.Open();
  // Nothing of a failed version is left: not its script's columns, not its migrated rows.
  EXPECT_EQ(query.FieldExists(fault.scriptColumn), fault.versionKept);
  if (!fault.versionKept) return;
  for (const char* name : {"GOOD1", "BAD", "GOOD2"}) {
    ASSERT_FALSE(query.Eof());
    const bool migrated = std::string(name) != "BAD";
    // Rows added after version 9 keep their text forms empty.
    EXPECT_EQ(query.AsString("IPNetworkStr"), migrated && fault.version == 9 ? "10.0.0.0/8" : "")
        << name;
    // Migrated rows get Jet's true, -1, for IsDC; the skipped BAD row keeps 0.
    EXPECT_EQ(query.AsInteger("IsDC"), migrated ? -1 : 0) << name;
    query.Next();
  }
}

INSTANTIATE_TEST_SUITE_P(Faults, MigrationFaultTest,
                         ::testing::Values(TMigrationFault{9, "ABORT", true, "IPAddressStr"},
                                           TMigrationFault{9, "ROLLBACK", false, "IPAddressStr"},
                                           TMigrationFault{10, "ABORT", true, "IsDC"},
                                           TMigrationFault{10, "ROLLBACK", false, "IsDC"}),
                         [](const auto& param) {
                           return std::string(param.param.raise) + "In" +
                                  std::to_string(param.param.version);
                         });

}  // namespace
}  // namespace quenlar
