#pragma once
// Every statement the inventory database is sent: fixed texts in the Jet dialect, with
// parameters bound by name, in one table indexed by TStatement. No statement is ever built
// from data.
#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace quenlar::jet_sql {

enum class TStatement {
  LastIdentity,
  VersionNumber,
  SetDatabaseVersion,
  GetComputerID,
  GetActiveComputers,
  GetDueHardwareUpdate,
  GetDueUserUpdate,
  GetDueSWUpdate,
  GetDueOnlineUpdate,
  UserInfoKnown,
  UserInfoNone,
  OnlineStatusOnline,
  OnlineStatusOffline,
  MarkInactiveIfNoUpdateSince,
  UpdateTitles,
  GetInstallListByComputerId,
  InsertTitle,
  DeleteInstall,
  InsertInstall,
  UpdateSoftwareDate,
  FindOrphanTitles,
  DeleteTitle,
  DeleteCPUs,
  InsertCPU,
  DeleteDisks,
  InsertDisk,
  UpdateDiskAlerts,
  UpdateAlertsPresent,
  CountInstalls,
  CountTitles,
  ActiveComputersByName,
  StorageAll,
  StorageServers,
  InsertComputerScan,
  InsertComputerImport,
  UpdateComputerImport,
  UpdateComputerScanLoggedOn,
  UpdateComputerScanNoUser,
  Version9Select,
  Version9Update,
  Version10Select,
  Version10Update,
};

inline constexpr std::size_t kStatementCount = 42;

struct TStatementText {
  TStatement id;
  std::string_view name;  // the enumerator's name, for messages
  std::string text;
};

// The whole table, in TStatement order.
const std::array<TStatementText, kStatementCount>& Statements();
// The text of one statement.
const std::string& Text(TStatement statement);

}  // namespace quenlar::jet_sql
