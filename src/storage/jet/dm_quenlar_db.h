#pragma once
// The inventory database data module: every operation the scan run needs of the database, each a
// fixed statement with parameters bound by name. A failure is reported through OnLog at level 3
// as "TdmQuenlar_DB.<operation>" and raised again. Not safe for concurrent use: the probe's
// lock guards every call.
#include <cstdint>
#include <memory>
#include <string>

#include "logging/log_event.h"
#include "storage/database_stats.h"
#include "storage/jet/database_error.h"
#include "util/date_time.h"
#include "util/string_list.h"

namespace quenlar {

struct TMachineInfoRec_QS2;
class TJetConnection;
class TJetQuery;

class TdmQuenlar_DB {
 public:
  static constexpr int kTargetVersion = 10;

  TdmQuenlar_DB();
  ~TdmQuenlar_DB();
  TdmQuenlar_DB(const TdmQuenlar_DB&) = delete;
  TdmQuenlar_DB& operator=(const TdmQuenlar_DB&) = delete;

  TLogEvent OnLog;
  // Folder of the upgrade scripts' "upgrade" folder; the program's own folder by default.
  std::string ProgramDir;

  void OpenDatabase(const std::string& path);
  void CloseDatabase();
  bool IsDBConnected() const;
  int DBVersion() const { return version_; }
  const std::string& DatabasePath() const { return path_; }

  int VersionNumber();
  void SetDatabaseVersion(int version, const std::string& notes);
  std::int64_t GetComputerID(const std::string& computerName);
  void GetActiveComputers(TStringList& list);
  void GetDueSWUpdate(TStringList& list, double interval);
  void GetDueHardwareUpdate(TStringList& list, double interval);
  void GetDueUserUpdate(TStringList& list, double interval);
  void GetDueOnlineUpdate(TStringList& list, double interval);
  std::int64_t UpdateComputerHWUserInfo(const TMachineInfoRec_QS2& record, bool import);
  void UpdateDisks(std::int64_t id, const TMachineInfoRec_QS2& record);
  void UpdateCPUs(std::int64_t id, const TMachineInfoRec_QS2& record);
  void UpdateSoftwareInstalls(const std::string& computerName, const TStringList& titles,
                              bool keepDate);
  void GetInstallListByComputerId(std::int64_t id, TStringList& list);
  void GetInstallListByComputerName(const std::string& computerName, TStringList& list);
  void UpdateComputerUserInfo(const std::string& computerName, const TMachineInfoRec_QS2& record);
  void UpdateComputerOnlineStatus(const std::string& computerName, bool online);
  int MarkInactiveIfNoUpdateSince(TDateTime date);
  void DeleteOrphanTitles();
  void UpdateTitles();
  void GetDatabaseStats(TzsDatabaseStats& stats);

  // Schema upgrades (db_upgrade.cpp).
  void CheckAndUpgradeDB();
  void RunUpgradeScript(int version, TJetQuery& query);
  void UpgradeVersion9();
  void UpgradeVersion10();

  // Compacts a closed database file in place: a compacted copy at path + "x" (a leftover of an
  // interrupted compaction there is removed first), given the file's owner and mode, then
  // renamed over the file. Raises EDatabaseCorrupt, leaving the file byte for byte as it was,
  // when the file fails SQLite's quick integrity check; raises EDatabaseError or another
  // Exception on any other failure, leaving the database untouched.
  static void CompactDatabase(const std::string& path);

  // Cut to 255 characters, then trimmed.
  static std::string TruncateTitle(const std::string& title);

 private:
  void Log(const std::string& msg, int level, const std::string& procName);
  // Reports a failure of `operation` and raises it again.
  [[noreturn]] void Fail(const char* operation, const std::exception& error,
                         const std::string& suffix = "");
  void GetDueList(const std::string& sql, TStringList& list, double interval,
                  const char* objectField);
  void SetComputerParameters(std::int64_t id, const TMachineInfoRec_QS2& record, TJetQuery& query,
                             bool import);
  void EnsureTitleCache();
  // Raises unless the upgrade's transaction is still open.
  void RequireUpgradeTransaction();

  std::unique_ptr<TJetConnection> connection_;
  std::unique_ptr<TJetQuery> query_;
  std::string path_;
  int version_ = 0;
  TStringList titles_{true, TDuplicates::Ignore};  // title → Id, IsStatic false only
  TDateTime titlesLoaded_ = 0;
};

}  // namespace quenlar
