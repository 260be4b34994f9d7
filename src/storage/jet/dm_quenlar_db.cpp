/*
 * Keeps the inventory in one database connection and serves every operation through a single
 * shared query. Each method points that query at a statement from the jet_sql table, binds named
 * parameters, runs it, and closes the query on every exit through TQueryCloser, while failures are
 * logged through Fail and rethrown. UpdateComputerHWUserInfo writes a scanned or imported
 * computer, then replaces its disk and CPU rows in separate transactions. UpdateSoftwareInstalls
 * reconciles installs against titles_, a cache of title Ids reloaded once it is old enough.
 * Because the query is shared, a method that calls another one makes that call before it takes
 * over the query.
 */
#include "storage/jet/dm_quenlar_db.h"

#include "inventory/machine_info.h"
#include "inventory/machine_info_conversions.h"
#include "inventory/server_roles.h"
#include "platform/files/local_path.h"
#include "platform/system/program_info.h"
#include "storage/jet/jet_connection.h"
#include "storage/jet/jet_query.h"
#include "storage/jet/quenlar_db_sql.h"
#include "storage/jet/role_parameters.h"
#include "util/rounding.h"
#include "util/string_utils.h"

namespace quenlar {

using jet_sql::TStatement;

namespace {

// The cache counts as fresh for one minute more than this: EnsureTitleCache reloads once it is six
// minutes old or more.
constexpr int kTitleCacheMinutes = 5;

// Closes the shared query when an operation ends, also on failure.
class TQueryCloser {
 public:
  explicit TQueryCloser(TJetQuery& query) : query_(query) {}
  ~TQueryCloser() { query_.Close(); }
  TQueryCloser(const TQueryCloser&) = delete;
  TQueryCloser& operator=(const TQueryCloser&) = delete;

 private:
  TJetQuery& query_;
};

}  // namespace

// query_ is built on *connection_, so this relies on connection_ being declared before query_;
// members are initialised in declaration order, not in the order written here.
TdmQuenlar_DB::TdmQuenlar_DB()
    : ProgramDir(ProgramDirectory().string()),
      connection_(std::make_unique<TJetConnection>()),
      query_(std::make_unique<TJetQuery>(*connection_)) {}

// The query goes first because it refers to the connection it was built on.
TdmQuenlar_DB::~TdmQuenlar_DB() {
  query_.reset();
  connection_->Close();
}

// The 255 test is on bytes, so a title of at most 255 bytes is only trimmed; a longer one is cut
// after 255 characters, where continuation bytes (10xxxxxx) do not count. A title of 300 bytes
// made of 150 two-byte characters passes the loop whole, while 300 one-byte characters keep their
// first 255.
std::string TdmQuenlar_DB::TruncateTitle(const std::string& title) {
  // The cut comes first, so leading blanks count toward the 255 characters.
  if (title.size() <= 255) return Trim(title);
  // Cut at a character boundary of the UTF-8 text.
  std::size_t chars = 0;
  std::size_t at = 0;
  // Each pass steps over one lead byte and the continuation bytes behind it, so the cut always
  // lands on a character boundary.
  while (at < title.size() && chars < 255) {
    ++at;
    while (at < title.size() && (static_cast<unsigned char>(title[at]) & 0xC0) == 0x80) ++at;
    ++chars;
  }
  return Trim(std::string_view(title).substr(0, at));
}

// Without an OnLog handler messages are dropped; the fourth argument is always empty here.
void TdmQuenlar_DB::Log(const std::string& msg, int level, const std::string& procName) {
  if (OnLog) OnLog(msg, level, procName, "");
}

// Logs the error under the operation's name and rethrows with a bare throw, so it never returns.
// It must only be called while an exception is being handled, from inside a catch block; elsewhere
// the bare throw calls std::terminate.
void TdmQuenlar_DB::Fail(const char* operation, const std::exception& error,
                         const std::string& suffix) {
  Log(DescribeException(error) + suffix, log_level::kError,
      std::string("TdmQuenlar_DB.") + operation);
  throw;
}

bool TdmQuenlar_DB::IsDBConnected() const {
  return connection_->Connected();
}

// Any open database is closed first, so after a failed open none is open and path_ stays empty;
// version_ is read only after a successful open.
void TdmQuenlar_DB::OpenDatabase(const std::string& path) {
  CloseDatabase();
  try {
    connection_->Open(ToLocalPath(path).string());
    path_ = path;
  } catch (const std::exception& error) {
    Fail("OpenDatabase", error);
  }
  version_ = VersionNumber();
}

// The query loses its statement before the connection closes; version_ 0 stands for no open
// database.
void TdmQuenlar_DB::CloseDatabase() {
  query_->SetSQL("");
  connection_->Close();
  path_.clear();
  version_ = 0;
}

// Returns -1 when the version statement yields no row, which CheckAndUpgradeDB then treats as a
// database below version 0.
int TdmQuenlar_DB::VersionNumber() {
  TQueryCloser closer(*query_);
  try {
    query_->SetSQL(jet_sql::Text(TStatement::VersionNumber));
    query_->Open();
    return query_->Eof() ? -1 : static_cast<int>(query_->AsInteger("Version"));
  } catch (const std::exception& error) {
    Fail("VersionNumber", error);
  }
}

void TdmQuenlar_DB::SetDatabaseVersion(int version, const std::string& notes) {
  TQueryCloser closer(*query_);
  try {
    query_->SetSQL(jet_sql::Text(TStatement::SetDatabaseVersion));
    query_->SetInteger("Version", version);
    query_->SetString("Notes", notes);
    query_->ExecSQL();
  } catch (const std::exception& error) {
    Fail("SetDatabaseVersion", error);
  }
}

// Returns -1 for a name with no row; callers take -1 as not in the inventory, and
// SetComputerParameters as a reason to bind no Id.
std::int64_t TdmQuenlar_DB::GetComputerID(const std::string& computerName) {
  TQueryCloser closer(*query_);
  try {
    query_->SetSQL(jet_sql::Text(TStatement::GetComputerID));
    query_->SetString("ComputerName", computerName);
    query_->Open();
    return query_->Eof() ? -1 : query_->AsInteger("Id");
  } catch (const std::exception& error) {
    Fail("GetComputerID", error);
  }
}

// The list is cleared first and each entry carries the computer's Id as its object; a failure part
// way leaves the rows read so far.
void TdmQuenlar_DB::GetActiveComputers(TStringList& list) {
  TQueryCloser closer(*query_);
  try {
    list.Clear();
    query_->SetSQL(jet_sql::Text(TStatement::GetActiveComputers));
    for (query_->Open(); !query_->Eof(); query_->Next()) {
      list.Add(query_->AsString("ComputerName"), query_->AsInteger("Id"));
    }
  } catch (const std::exception& error) {
    Fail("GetActiveComputers", error);
  }
}

// Has no closer or error handling of its own; the GetDue methods wrap it. TDateTime counts in
// days, so an interval of 0.5 compares against a LastUpdate twelve hours before now. Each entry's
// object comes from objectField, which is VersionMajor for GetDueSWUpdate and Id for the others.
void TdmQuenlar_DB::GetDueList(const std::string& sql, TStringList& list, double interval,
                               const char* objectField) {
  list.Clear();
  query_->SetSQL(sql);
  query_->SetDateTime("LastUpdate", Now() - interval);
  for (query_->Open(); !query_->Eof(); query_->Next()) {
    list.Add(query_->AsString("ComputerName"), query_->AsInteger(objectField));
  }
}

void TdmQuenlar_DB::GetDueSWUpdate(TStringList& list, double interval) {
  TQueryCloser closer(*query_);
  try {
    GetDueList(jet_sql::Text(TStatement::GetDueSWUpdate), list, interval, "VersionMajor");
  } catch (const std::exception& error) {
    Fail("GetDueSWUpdate", error);
  }
}

void TdmQuenlar_DB::GetDueHardwareUpdate(TStringList& list, double interval) {
  TQueryCloser closer(*query_);
  try {
    GetDueList(jet_sql::Text(TStatement::GetDueHardwareUpdate), list, interval, "Id");
  } catch (const std::exception& error) {
    Fail("GetDueHardwareUpdate", error);
  }
}

void TdmQuenlar_DB::GetDueUserUpdate(TStringList& list, double interval) {
  TQueryCloser closer(*query_);
  try {
    GetDueList(jet_sql::Text(TStatement::GetDueUserUpdate), list, interval, "Id");
  } catch (const std::exception& error) {
    Fail("GetDueUserUpdate", error);
  }
}

void TdmQuenlar_DB::GetDueOnlineUpdate(TStringList& list, double interval) {
  TQueryCloser closer(*query_);
  try {
    GetDueList(jet_sql::Text(TStatement::GetDueOnlineUpdate), list, interval, "Id");
  } catch (const std::exception& error) {
    Fail("GetDueOnlineUpdate", error);
  }
}

// Binds every column the computer statements may use; an id of -1 leaves Id unbound for the insert
// statements. UserName and LogonDomain are bound only for a logged-on record, matching the scan
// statement UpdateComputerHWUserInfo picks. An import keeps the record's own dates and binds
// DeletedDate only when it is after 1 January 1990. A scan stamps LastOnline, LastUserUpdate and
// LastHWUpdate with the current time.
void TdmQuenlar_DB::SetComputerParameters(std::int64_t id, const TMachineInfoRec_QS2& record,
                                          TJetQuery& query, bool import) {
  if (id != -1) query.SetInteger("Id", id);
  query.SetBool("IsOnline", record.IsOnline);
  query.SetBool("IsLoggedOn", record.IsLoggedOn);
  query.SetString("ComputerName", record.ComputerName);
  query.SetString("SerialNumber", record.SerialNumber);
  query.SetString("Model", record.Model);
  query.SetString("Manufacturer", record.Manufacturer);
  query.SetString("Comment", record.Comment);
  query.SetString("OSProductName", record.OSProductName);
  query.SetString("OSCurrentVersion", record.OSCurrentVersion);
  query.SetString("OSCurrentType", record.OSCurrentType);
  query.SetString("OSCurrentBuildNumber", record.OSCurrentBuildNumber);
  query.SetString("OSSystemRoot", record.OSSystemRoot);
  query.SetString("OSProductID", record.OSProductID);
  query.SetString("OSRegisteredOwner", record.OSRegisteredOwner);
  query.SetString("OSRegisteredOrganization", record.OSRegisteredOrganization);
  query.SetString("OSServicePackVersion", record.OSServicePackVersion);
  query.SetString("CluClusterName", record.CluClusterName);
  query.SetInteger("CPUAchitecture", record.CPUAchitecture);
  query.SetInteger("ChassisType", record.ChassisType);
  query.SetInteger("PlatformID", record.PlatformID);
  query.SetInteger("VersionMajor", record.VersionMajor);
  query.SetInteger("VersionMinor", record.VersionMinor);
  // 32-bit columns hold the bit set and the addresses as the Windows product's signed integers.
  query.SetInteger("sv101Type", static_cast<std::int32_t>(record.sv101Type));
  query.SetInteger("TzsType", record.TzsType);
  // Example: the address 0xC0A80101 (3232235777) goes in as -1062731519; UpgradeVersion9 casts
  // such values back to unsigned.
  query.SetInteger("NetworkInfoIP", static_cast<std::int32_t>(record.NetworkInfoIP));
  query.SetInteger("NetworkInfoGateway", static_cast<std::int32_t>(record.NetworkInfoGateway));
  query.SetInteger("NetworkSubnetMask", static_cast<std::int32_t>(record.NetworkSubnetMask));
  query.SetInteger("MemTotalPhysicalMB", record.MemTotalPhysicalMB);
  query.SetInteger("NetworkInfoMAC", record.NetworkInfoMAC);
  query.SetDateTime("OSInstallDate", record.OSInstallDate);
  query.SetDateTime("LastBootTime", record.LastBootTime);
  query.SetBool("IsDNSServer", record.IsDNSServer);
  query.SetBool("IsDHCPServer", record.IsDHCPServer);
  query.SetBool("IsWinsServer", record.IsWinsServer);
  query.SetBool("CluIsCluster", record.CluIsCluster);
  query.SetBool("CluIsVirtual", record.CluIsVirtual);
  if (record.IsLoggedOn) {
    query.SetString("UserName", record.UserName);
    query.SetString("LogonDomain", record.LogonDomain);
  }
  query.SetString("IPAddressStr", IPToStr(record.NetworkInfoIP));
  query.SetString("MACAddressStr", MACToStr(record.NetworkInfoMAC));
  query.SetString("IPGatewayStr", IPToStr(record.NetworkInfoGateway));
  query.SetString("IPSubnetMaskStr", IPToStr(record.NetworkSubnetMask));
  query.SetString("IPNetworkStr", NetworkStr(record.NetworkInfoIP, record.NetworkSubnetMask));
  // UpgradeVersion10 uses the same ServerRolesFromType mapping, so scanned and migrated rows get
  // their role flags alike.
  const TServerRoles roles = ServerRolesFromType(record.sv101Type);
  query.SetBool("IsServerOS", roles.IsServerOS);
  SetRoleParameters(query, roles);
  // Only the number of cluster node names is stored, not the names.
  query.SetInteger("CluNodeCount", static_cast<std::int64_t>(record.CluNodeNames.size()));
  if (import) {
    query.SetDateTime("LastOnline", record.LastOnline);
    query.SetDateTime("LastUserUpdate", record.LastUserUpdate);
    query.SetDateTime("LastHWUpdate", record.LastHWUpdate);
    query.SetDateTime("AddedDate", record.AddedDate);
    query.SetDateTime("LastSWUpdate", record.LastSWUpdate);
    if (record.DeletedDate > EncodeDate(1990, 1, 1)) {
      query.SetDateTime("DeletedDate", record.DeletedDate);
    }
  } else {
    TDateTime now = Now();
    query.SetDateTime("LastOnline", now);
    query.SetDateTime("LastUserUpdate", now);
    query.SetDateTime("LastHWUpdate", now);
  }
}

// Looks the computer up by name and picks one of five statements. An absent computer gets the
// import or scan insert; otherwise it gets the import update, or a scan update with or without
// user fields. A new row's Id is read back through LastIdentity right after the insert. Disk and
// CPU rows are then replaced in transactions of their own, so a failure there leaves the computer
// row written.
std::int64_t TdmQuenlar_DB::UpdateComputerHWUserInfo(const TMachineInfoRec_QS2& record,
                                                     bool import) {
  std::int64_t id = GetComputerID(record.ComputerName);
  {
    TQueryCloser closer(*query_);
    try {
      if (id == -1) {
        query_->SetSQL(jet_sql::Text(import ? TStatement::InsertComputerImport
                                            : TStatement::InsertComputerScan));
      } else if (import) {
        query_->SetSQL(jet_sql::Text(TStatement::UpdateComputerImport));
      } else if (record.IsLoggedOn) {
        query_->SetSQL(jet_sql::Text(TStatement::UpdateComputerScanLoggedOn));
      } else {
        query_->SetSQL(jet_sql::Text(TStatement::UpdateComputerScanNoUser));
      }
      SetComputerParameters(id, record, *query_, import);
      query_->ExecSQL();
      if (id == -1) {
        query_->SetSQL(jet_sql::Text(TStatement::LastIdentity));
        query_->Open();
        id = query_->AsInteger("LastID");
      }
    } catch (const std::exception& error) {
      Fail("UpdateComputerHWUserInfo", error);
    }
  }
  UpdateDisks(id, record);
  UpdateCPUs(id, record);
  return id;
}

// Deletes the computer's disk rows and inserts one per drive, numbered by position, in one
// transaction, then sets the alert flags from the drives' free shares. A drive with 150 MB free of
// 1000 MB is at 15 percent and sets under20. One with 50 of 1000 is at 5 percent and sets only
// under10, since the cases exclude each other. A drive with SizeMB 0 is stored with FreePerc 0 and
// raises no alert.
void TdmQuenlar_DB::UpdateDisks(std::int64_t id, const TMachineInfoRec_QS2& record) {
  TQueryCloser closer(*query_);
  try {
    connection_->BeginTrans();
    query_->SetSQL(jet_sql::Text(TStatement::DeleteDisks));
    query_->SetInteger("ComputerID", id);
    query_->ExecSQL();
    bool under20 = false;
    bool under10 = false;
    query_->SetSQL(jet_sql::Text(TStatement::InsertDisk));
    for (std::size_t i = 0; i < record.Drives.size(); ++i) {
      const auto& drive = record.Drives[i];
      double freePerc = 0;
      if (drive.SizeMB > 0) {
        freePerc = static_cast<double>(drive.FreeMB) / static_cast<double>(drive.SizeMB) * 100;
      }
      query_->SetInteger("ComputerId", id);
      query_->SetInteger("DiskNumber", static_cast<std::int64_t>(i));
      query_->SetString("DriveLetter", drive.DriveLetter);
      query_->SetInteger("FreeMB", drive.FreeMB);
      query_->SetInteger("SizeMB", drive.SizeMB);
      query_->SetFloat("FreePerc", freePerc);
      query_->SetBool("IsRemovable", drive.IsRemovable);
      query_->SetInteger("Type", -1);
      query_->ExecSQL();
      if (drive.SizeMB > 0) {
        if (freePerc < 10) {
          under10 = true;
        } else if (freePerc < 20) {
          under20 = true;
        }
      }
    }
    query_->SetSQL(jet_sql::Text(TStatement::UpdateDiskAlerts));
    query_->SetBool("AlertDiskUnder20Perc", under20);
    query_->SetBool("AlertDiskUnder10Perc", under10);
    query_->SetInteger("ID", id);
    query_->ExecSQL();
    // UpdateAlertsPresent runs after the two disk flags are written, within the same transaction.
    query_->SetSQL(jet_sql::Text(TStatement::UpdateAlertsPresent));
    query_->SetInteger("ID", id);
    query_->ExecSQL();
    connection_->CommitTrans();
  } catch (const std::exception& error) {
    // The SQL appended to the log is the statement last set on the query, the one running or being
    // bound when the failure came.
    connection_->RollbackTrans();
    Fail("UpdateDisks", error, " \"" + query_->SQL() + "\"");
  }
}

// Follows the pattern of UpdateDisks for processors, without alerts: every CPU row is deleted and
// rewritten in one transaction, numbered by position, with the processor name trimmed.
void TdmQuenlar_DB::UpdateCPUs(std::int64_t id, const TMachineInfoRec_QS2& record) {
  TQueryCloser closer(*query_);
  try {
    connection_->BeginTrans();
    query_->SetSQL(jet_sql::Text(TStatement::DeleteCPUs));
    query_->SetInteger("ComputerID", id);
    query_->ExecSQL();
    query_->SetSQL(jet_sql::Text(TStatement::InsertCPU));
    for (std::size_t i = 0; i < record.CPUs.size(); ++i) {
      const auto& cpu = record.CPUs[i];
      query_->SetInteger("ComputerId", id);
      query_->SetInteger("CPUNumber", static_cast<std::int64_t>(i));
      query_->SetString("IDString", cpu.IDString);
      query_->SetString("VendorID", cpu.VendorID);
      query_->SetString("ProcessorNameString", Trim(cpu.ProcessorNameString));
      query_->SetInteger("FeatureSet", cpu.FeatureSet);
      query_->SetInteger("MHZ", cpu.MHz);
      query_->ExecSQL();
    }
    connection_->CommitTrans();
  } catch (const std::exception& error) {
    connection_->RollbackTrans();
    Fail("UpdateCPUs", error);
  }
}

// A titlesLoaded_ of 0 means the cache was never loaded or was invalidated. After a load at 10:00,
// a call at 10:05 finds 5 minutes and keeps the cache, while one at 10:06 finds 6 and reloads.
void TdmQuenlar_DB::EnsureTitleCache() {
  TDateTime now = Now();
  if (titlesLoaded_ == 0 || (now - titlesLoaded_) * kMinutesPerDay >= kTitleCacheMinutes + 1) {
    UpdateTitles();
  }
}

// Makes the computer's install rows match the reported titles in one transaction, comparing titles
// truncated the same way as the cache. Wanted titles not installed become installs, and installed
// titles no longer reported are deleted by install Id. Titles the cache lacks are inserted first
// and added to it with their new Id. Unless keepDate is set, the software date is updated; an
// unknown computer name returns with no change.
void TdmQuenlar_DB::UpdateSoftwareInstalls(const std::string& computerName,
                                           const TStringList& titles, bool keepDate) {
  EnsureTitleCache();
  std::int64_t id = GetComputerID(computerName);
  if (id == -1) return;
  TStringList wanted(true, TDuplicates::Accept);       // N
  // Duplicates are ignored here, so a title reported twice still gets one install row.
  TStringList toInstall(true, TDuplicates::Ignore);    // C
  TStringList toRemove(true, TDuplicates::Ignore);     // D, with the install Id
  TStringList titlesToAdd(true, TDuplicates::Ignore);  // F
  TStringList installed(true, TDuplicates::Accept);    // E, with the install Id
  for (const auto& title : titles) wanted.Add(TruncateTitle(title));
  // Kept so a rollback can tell whether this call added titles to the cache.
  std::size_t cacheSizeBefore = titles_.Count();
  try {
    // The current installs are read inside the transaction before the shared query is taken over;
    // GetInstallListByComputerId closes that query itself.
    connection_->BeginTrans();
    TStringList current;
    GetInstallListByComputerId(id, current);
    for (std::size_t i = 0; i < current.Count(); ++i) {
      installed.Add(TruncateTitle(current[i]), current.Objects(i));
    }
    TQueryCloser closer(*query_);
    for (const auto& title : wanted) {
      // Empty titles, as left by a blank or whitespace-only report, never become installs.
      if (!title.empty() && installed.IndexOf(title) < 0) toInstall.Add(title);
    }
    for (std::size_t i = 0; i < installed.Count(); ++i) {
      if (wanted.IndexOf(installed[i]) < 0) toRemove.Add(installed[i], installed.Objects(i));
    }
    for (const auto& title : toInstall) {
      if (titles_.IndexOf(title) < 0) titlesToAdd.Add(title);
    }
    for (const auto& title : titlesToAdd) {
      query_->SetSQL(jet_sql::Text(TStatement::InsertTitle));
      query_->SetString("Title", title);
      query_->SetBool("IsStatic", false);
      query_->ExecSQL();
      query_->SetSQL(jet_sql::Text(TStatement::LastIdentity));
      query_->Open();
      titles_.Add(title, query_->AsInteger("LastID"));
    }
    query_->SetSQL(jet_sql::Text(TStatement::DeleteInstall));
    for (std::size_t i = 0; i < toRemove.Count(); ++i) {
      query_->SetInteger("Id", toRemove.Objects(i));
      query_->ExecSQL();
    }
    query_->SetSQL(jet_sql::Text(TStatement::InsertInstall));
    for (const auto& title : toInstall) {
      long at = titles_.IndexOf(title);
      // A title missing from the cache gets no install row.
      if (at < 0) continue;
      query_->SetInteger("ComputerId", id);
      query_->SetInteger("TitleId", titles_.Objects(static_cast<std::size_t>(at)));
      query_->SetBool("IsStatic", false);
      query_->ExecSQL();
    }
    if (!keepDate) {
      query_->SetSQL(jet_sql::Text(TStatement::UpdateSoftwareDate));
      query_->SetInteger("Id", id);
      query_->ExecSQL();
    }
    connection_->CommitTrans();
  } catch (const std::exception& error) {
    connection_->RollbackTrans();
    // Titles added by the rolled-back transaction no longer exist; an install pointing at one
    // of their numbers would dangle, so the cache is reloaded before its next use.
    if (titles_.Count() != cacheSizeBefore) titlesLoaded_ = 0;
    Fail("UpdateSoftwareInstalls", error);
  }
}

// Titles are trimmed, and each entry carries the install row's Id, which UpdateSoftwareInstalls
// uses to delete it.
void TdmQuenlar_DB::GetInstallListByComputerId(std::int64_t id, TStringList& list) {
  TQueryCloser closer(*query_);
  try {
    list.Clear();
    query_->SetSQL(jet_sql::Text(TStatement::GetInstallListByComputerId));
    query_->SetInteger("ComputerId", id);
    for (query_->Open(); !query_->Eof(); query_->Next()) {
      list.Add(Trim(query_->AsString("Title")), query_->AsInteger("Id"));
    }
  } catch (const std::exception& error) {
    Fail("GetInstallListByComputerId", error);
  }
}

void TdmQuenlar_DB::GetInstallListByComputerName(const std::string& computerName,
                                                 TStringList& list) {
  // Cleared first, so an unknown computer name leaves the list empty.
  list.Clear();
  std::int64_t id = GetComputerID(computerName);
  if (id != -1) GetInstallListByComputerId(id, list);
}

// A UserName that is empty or only blanks selects the statement without user fields and binds
// none; the computer is matched by name.
void TdmQuenlar_DB::UpdateComputerUserInfo(const std::string& computerName,
                                           const TMachineInfoRec_QS2& record) {
  TQueryCloser closer(*query_);
  try {
    if (!Trim(record.UserName).empty()) {
      query_->SetSQL(jet_sql::Text(TStatement::UserInfoKnown));
      query_->SetString("UserName", record.UserName);
      query_->SetString("LogonDomain", record.LogonDomain);
    } else {
      query_->SetSQL(jet_sql::Text(TStatement::UserInfoNone));
    }
    query_->SetString("ComputerName", computerName);
    query_->ExecSQL();
  } catch (const std::exception& error) {
    Fail("UpdateComputerUserInfo", error);
  }
}

void TdmQuenlar_DB::UpdateComputerOnlineStatus(const std::string& computerName, bool online) {
  TQueryCloser closer(*query_);
  try {
    query_->SetSQL(
        jet_sql::Text(online ? TStatement::OnlineStatusOnline : TStatement::OnlineStatusOffline));
    query_->SetString("ComputerName", computerName);
    query_->ExecSQL();
  } catch (const std::exception& error) {
    Fail("UpdateComputerOnlineStatus", error);
  }
}

int TdmQuenlar_DB::MarkInactiveIfNoUpdateSince(TDateTime date) {
  TQueryCloser closer(*query_);
  try {
    query_->SetSQL(jet_sql::Text(TStatement::MarkInactiveIfNoUpdateSince));
    query_->SetDateTime("LastUpdate", date);
    return query_->ExecSQL();
  } catch (const std::exception& error) {
    Fail("MarkInactiveIfNoUpdateSince", error);
  }
}

// Reads every orphan title into a list before deleting, so no delete runs while the select is
// open. Each deletion is logged and runs without a transaction of its own, and titles_ is not
// touched here.
void TdmQuenlar_DB::DeleteOrphanTitles() {
  TQueryCloser closer(*query_);
  try {
    TStringList orphans;
    query_->SetSQL(jet_sql::Text(TStatement::FindOrphanTitles));
    for (query_->Open(); !query_->Eof(); query_->Next()) {
      orphans.Add(query_->AsString("Title"), query_->AsInteger("Id"));
    }
    query_->SetSQL(jet_sql::Text(TStatement::DeleteTitle));
    for (std::size_t i = 0; i < orphans.Count(); ++i) {
      Log("Deleting Title : " + orphans[i], log_level::kInfo, "TdmQuenlar_DB.DeleteOrphanTitles");
      query_->SetInteger("Id", orphans.Objects(i));
      query_->ExecSQL();
    }
  } catch (const std::exception& error) {
    Fail("DeleteOrphanTitles", error);
  }
}

// Reloads the whole title cache, trimming and truncating titles like the reported ones, and stamps
// the load time. The cache is cleared before reading, so a failure leaves it partial, and
// resetting titlesLoaded_ to 0 makes the next EnsureTitleCache try again.
void TdmQuenlar_DB::UpdateTitles() {
  TQueryCloser closer(*query_);
  try {
    query_->SetSQL(jet_sql::Text(TStatement::UpdateTitles));
    titles_.Clear();
    for (query_->Open(); !query_->Eof(); query_->Next()) {
      titles_.Add(TruncateTitle(Trim(query_->AsString("Title"))), query_->AsInteger("Id"));
    }
    titlesLoaded_ = Now();
  } catch (const std::exception& error) {
    titlesLoaded_ = 0;
    Fail("UpdateTitles", error);
  }
}

// Fills the statistics from two row counts, two storage totals and one pass over the active
// computers. Each computer is classified by its server flag, platform, version and server type
// bits.
void TdmQuenlar_DB::GetDatabaseStats(TzsDatabaseStats& stats) {
  TQueryCloser closer(*query_);
  try {
    query_->SetSQL(jet_sql::Text(TStatement::CountInstalls));
    query_->Open();
    stats.InstallCount = static_cast<float>(query_->AsInteger("RowCount"));
    query_->SetSQL(jet_sql::Text(TStatement::CountTitles));
    query_->Open();
    stats.TitleCount = static_cast<float>(query_->AsInteger("RowCount"));

    // Reads one storage row: 2048 TotalMB gives 2.0 GB, a total of 0 or less gives 0, and a
    // UtilisationPerc of 42.5 rounds half to even to 42.
    auto storage = [&](const std::string& sql, float& totalGB, std::uint8_t& utilisation) {
      query_->SetSQL(sql);
      query_->Open();
      std::int64_t totalMB = query_->AsInteger("TotalMB");
      totalGB = totalMB > 0 ? static_cast<float>(static_cast<double>(totalMB) / 1024.0) : 0.0f;
      utilisation = static_cast<std::uint8_t>(RoundHalfEven(query_->AsFloat("UtilisationPerc")));
    };
    storage(jet_sql::Text(TStatement::StorageAll), stats.TotalStorageGB,
            stats.StorageUtilisationPerc);
    storage(jet_sql::Text(TStatement::StorageServers), stats.ServerStorageGB,
            stats.ServerStorageUtilisationPerc);

    int rows = 0, online = 0, loggedOn = 0, servers = 0, serversOnline = 0, serversLoggedOn = 0;
    int virtualMachines = 0, x86 = 0, x64 = 0, ia64 = 0;
    int srv2008 = 0, srv2003 = 0, srv2000 = 0, srvNT4 = 0;
    int wks7 = 0, wksXP = 0, wks2000 = 0, wksNT4 = 0, wksVista = 0;
    query_->SetSQL(jet_sql::Text(TStatement::ActiveComputersByName));
    for (query_->Open(); !query_->Eof(); query_->Next()) {
      ++rows;
      bool isOnline = query_->AsBool("IsOnline");
      bool isLoggedOn = query_->AsBool("IsLoggedOn");
      auto platform = query_->AsInteger("PlatformId");
      auto major = query_->AsInteger("VersionMajor");
      auto minor = query_->AsInteger("VersionMinor");
      bool serverBits = IsServerType(static_cast<std::uint32_t>(query_->AsInteger("sv101type")));
      bool nt = platform == kPlatformNT;
      online += isOnline;
      // Logged-on counts include only machines that are also online.
      loggedOn += isOnline && isLoggedOn;
      // IsServerOS decides between server and workstation counts, and the server type bits only
      // refine the version match. An NT machine at 5.2 with server bits counts as a 2003 server.
      // Without them and without IsServerOS it counts as XP. A machine matching no case counts
      // only in the totals.
      if (query_->AsBool("IsServerOS")) {
        ++servers;
        serversOnline += isOnline;
        serversLoggedOn += isOnline && isLoggedOn;
        if (nt && major == 6 && (minor == 0 || minor == 1) && serverBits) {
          ++srv2008;
        } else if (nt && major == 5 && minor == 2 && serverBits) {
          ++srv2003;
        } else if (nt && major == 5 && minor == 0) {
          ++srv2000;
        } else if (nt && major == 4 && minor == 0) {
          ++srvNT4;
        }
      } else if (nt && major == 6 && minor == 1 && !serverBits) {
        ++wks7;
      } else if (nt && major == 5 && (minor == 1 || minor == 2) && !serverBits) {
        ++wksXP;
      } else if (nt && major == 5 && minor == 0) {
        ++wks2000;
      } else if (nt && major == 4 && minor == 0) {
        ++wksNT4;
      } else if (nt && major == 6 && minor == 0 && !serverBits) {
        ++wksVista;
      }
      virtualMachines += query_->AsBool("CluIsVirtual");
      // Values 1, 2 and 3 count toward x86, x64 and IA64; any other value counts toward none.
      switch (query_->AsInteger("CPUAchitecture")) {
        case 1:
          ++x86;
          break;
        case 2:
          ++x64;
          break;
        case 3:
          ++ia64;
          break;
        default:
          break;
      }
    }
    // With no active computers the percentage fields are left as the caller passed them.
    if (rows > 0) {
      // Each share is rounded half to even: 1 computer out of 8 is 12.5 percent and becomes 12.
      auto share = [rows](int count) {
        return static_cast<std::uint8_t>(RoundHalfEven(static_cast<double>(count) / rows * 100));
      };
      stats.WksNT4Perc = share(wksNT4);
      stats.SrvNT4Perc = share(srvNT4);
      stats.Wks2000Perc = share(wks2000);
      stats.Srv2000Perc = share(srv2000);
      stats.WksXPPerc = share(wksXP);
      stats.Srv2003Perc = share(srv2003);
      stats.WksVistaPerc = share(wksVista);
      stats.Srv2008Perc = share(srv2008);
      stats.Wks7Perc = share(wks7);
      stats.CPUx86Perc = share(x86);
      stats.CPUx64Perc = share(x64);
      stats.CPUIA64Perc = share(ia64);
    }
    // The counts are narrowed to 16 bits.
    stats.ComputerCount = static_cast<std::uint16_t>(rows);
    stats.ComputersOnline = static_cast<std::uint16_t>(online);
    stats.ServersOnline = static_cast<std::uint16_t>(serversOnline);
    stats.ComputersLoggedOn = static_cast<std::uint16_t>(loggedOn);
    stats.ServersLoggedOn = static_cast<std::uint16_t>(serversLoggedOn);
    stats.ServerCount = static_cast<std::uint16_t>(servers);
    stats.VirtualCount = static_cast<std::uint16_t>(virtualMachines);
  } catch (const std::exception& error) {
    Fail("GetDatabaseStats", error);
  }
}

}  // namespace quenlar
