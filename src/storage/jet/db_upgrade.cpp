// Schema upgrades of the inventory database: numbered scripts shipped beside the program, and
// the two data migrations built into it.
#include <filesystem>

#include "inventory/machine_info_conversions.h"
#include "inventory/server_roles.h"
#include "platform/files/local_path.h"
#include "storage/jet/dm_quenlar_db.h"
#include "storage/jet/jet_connection.h"
#include "storage/jet/jet_query.h"
#include "storage/jet/quenlar_db_sql.h"
#include "storage/jet/role_parameters.h"
#include "storage/jet/upgrade_script.h"
#include "util/rounding.h"
#include "util/string_list.h"
#include "util/string_utils.h"

namespace quenlar {

using jet_sql::TStatement;

namespace {
constexpr const char* kUpgradeProc = "TdmQuenlar_DB.CheckAndUpgradeDB";
}  // namespace

void TdmQuenlar_DB::CheckAndUpgradeDB() {
  version_ = VersionNumber();
  try {
    // Brings the database from its stored version up to kTargetVersion one version at a time. Each
    // version gets its own transaction, holding that version's script, any built-in migration and
    // the version record. A failure rolls back only the version being run: at stored version 7
    // with target 10, a failure in 9 leaves 8 committed, rethrows, and version_ then reads 8.
    for (int version = version_ + 1; version <= kTargetVersion; ++version) {
      Log("Begin database upgrade to version : " + IntToStr(version), log_level::kNotice,
          kUpgradeProc);
      try {
        connection_->BeginTrans();
        TJetQuery query(*connection_);
        RunUpgradeScript(version, query);
        // The built-in migrations run after the script inside the same transaction, so a migration
        // that throws also undoes that version's script.
        if (version == 9) UpgradeVersion9();
        if (version == 10) UpgradeVersion10();
        // A version is recorded only together with the work that reached it.
        RequireUpgradeTransaction();
        SetDatabaseVersion(version, "Upgrade");
        connection_->CommitTrans();
        Log("Database upgrade SUCCESS to version : " + IntToStr(version), log_level::kNotice,
            kUpgradeProc);
      } catch (const std::exception&) {
        connection_->RollbackTrans();
        Log("Database upgrade FAIL to version : " + IntToStr(version), 2, kUpgradeProc);
        throw;
      }
    }
  } catch (...) {
    // Re-read on failure too, so version_ reports what the database committed rather than the
    // loop's last value.
    version_ = VersionNumber();
    throw;
  }
  version_ = VersionNumber();
}

void TdmQuenlar_DB::RequireUpgradeTransaction() {
  // After some failures (a full disk, an I/O error) SQLite rolls the whole transaction back,
  // not just the failed statement; what follows would run and commit statement by statement.
  if (!connection_->InTransaction()) {
    throw EDatabaseError(
        "The database engine rolled the upgrade back after a failure; nothing of this version "
        "was kept.");
  }
}

// Reads the numbered script from the program folder, splits it into statements and runs each
// directly on the connection, inside the caller's transaction. The first failing statement stops
// the script, and its text is appended to the error message. The exception then goes back to
// CheckAndUpgradeDB, which rolls the version back; the query passed in is only closed.
void TdmQuenlar_DB::RunUpgradeScript(int version, TJetQuery& query) {
  std::string path = UpgradeScriptPath(ProgramDir, version);
  auto local = ToLocalPath(path);
  std::error_code ignored;
  // The error_code overload makes an unreadable path or a folder count as missing instead of
  // throwing a filesystem error.
  if (!std::filesystem::is_regular_file(local, ignored)) {
    throw Exception("The database upgrade file: \"" + path + "\"" + " could not be found.");
  }
  TStringList lines;
  lines.LoadFromFile(local.string());
  query.SetSQL("");
  query.Close();
  for (const auto& statement : SplitUpgradeScript(lines.ToVector())) {
    try {
      connection_->Execute(statement);
    } catch (Exception& error) {
      error.SetMessage(error.Message() + " SQL:\"" + statement + "\"");
      query.Close();
      throw;
    }
  }
  query.Close();
}

// Fills every row's text columns from its stored integer address, gateway, mask and MAC. All rows
// are read into memory and the select's scope ends before any update runs. A stored address read
// as -1062731519 is cast to 3232235777 (0xC0A80101) before formatting, and the MAC, held as a
// float, is first rounded half to even to a whole number.
void TdmQuenlar_DB::UpgradeVersion9() {
  struct TRow {
    std::int64_t id;
    std::uint32_t ip, gateway, mask;
    double mac;
  };
  std::vector<TRow> rows;
  {
    TJetQuery select(*connection_);
    select.SetSQL(jet_sql::Text(TStatement::Version9Select));
    for (select.Open(); !select.Eof(); select.Next()) {
      rows.push_back({select.AsInteger("ID"),
                      static_cast<std::uint32_t>(select.AsInteger("NetworkInfoIP")),
                      static_cast<std::uint32_t>(select.AsInteger("NetworkInfoGateway")),
                      static_cast<std::uint32_t>(select.AsInteger("NetworkSubnetMask")),
                      select.AsFloat("NetworkInfoMAC")});
    }
  }
  TJetQuery update(*connection_);
  update.SetSQL(jet_sql::Text(TStatement::Version9Update));
  for (const auto& row : rows) {
    try {
      update.SetString("IPAddressStr", IPToStr(row.ip));
      update.SetString("IPGatewayStr", IPToStr(row.gateway));
      update.SetString("IPSubnetMaskStr", IPToStr(row.mask));
      update.SetString("IPNetworkStr", NetworkStr(row.ip, row.mask));
      update.SetString("MACAddressStr", MACToStr(RoundHalfEven(row.mac)));
      update.SetInteger("ID", row.id);
      update.ExecSQL();
    } catch (const std::exception& error) {
      Log("UpgradeVersion9 fail. ComputerID[" + IntToStr(row.id) + "] " + error.what(),
          log_level::kError, "UpgradeDB.UpgradeVersion9");
      // The walk goes on only while the rows before this one can still be committed.
      if (!connection_->InTransaction()) throw;
    }
  }
}

// Sets role flags from each row's sv101Type and disk alerts from the low two bits of
// ComputerState: bit 0 means under 20 percent, bit 1 under 10 percent, and either sets
// AlertsPresent. Like UpgradeVersion9 it reads all rows before updating.
void TdmQuenlar_DB::UpgradeVersion10() {
  struct TRow {
    std::int64_t id;
    std::uint32_t type;
    std::uint8_t state;
  };
  std::vector<TRow> rows;
  {
    TJetQuery select(*connection_);
    select.SetSQL(jet_sql::Text(TStatement::Version10Select));
    for (select.Open(); !select.Eof(); select.Next()) {
      rows.push_back({select.AsInteger("ID"),
                      static_cast<std::uint32_t>(select.AsInteger("sv101Type")),
                      static_cast<std::uint8_t>(select.AsInteger("ComputerState"))});
    }
  }
  TJetQuery update(*connection_);
  update.SetSQL(jet_sql::Text(TStatement::Version10Update));
  for (const auto& row : rows) {
    try {
      const TServerRoles roles = ServerRolesFromType(row.type);
      SetRoleParameters(update, roles);
      update.SetBool("AlertDiskUnder20Perc", (row.state & 1) != 0);
      update.SetBool("AlertDiskUnder10Perc", (row.state & 2) != 0);
      // A state of 2 gives AlertDiskUnder20Perc false, AlertDiskUnder10Perc true and AlertsPresent
      // true; a state of 4 sets none of the three.
      update.SetBool("AlertsPresent", (row.state & 3) != 0);
      update.SetInteger("ID", row.id);
      update.ExecSQL();
    } catch (const std::exception& error) {
      Log("UpgradeVersion10 fail. ComputerID[" + IntToStr(row.id) + "] " + error.what(),
          log_level::kError, "UpgradeDB.UpgradeVersion10");
      // The walk goes on only while the rows before this one can still be committed.
      if (!connection_->InTransaction()) throw;
    }
  }
}

}  // namespace quenlar
