#pragma once
// Every statement the inventory database is sent: fixed texts in the Jet dialect, one function
// each, with parameters bound by name. No statement is ever built from data.
#include <string>

namespace quenlar::jet_sql {

const std::string& LastIdentity();
const std::string& VersionNumber();
const std::string& SetDatabaseVersion();
const std::string& GetComputerID();
const std::string& GetActiveComputers();
const std::string& GetDueHardwareUpdate();
const std::string& GetDueUserUpdate();
const std::string& GetDueSWUpdate();
const std::string& GetDueOnlineUpdate();
const std::string& UserInfoKnown();
const std::string& UserInfoNone();
const std::string& OnlineStatusOnline();
const std::string& OnlineStatusOffline();
const std::string& MarkInactiveIfNoUpdateSince();
const std::string& UpdateTitles();
const std::string& GetInstallListByComputerId();
const std::string& InsertTitle();
const std::string& DeleteInstall();
const std::string& InsertInstall();
const std::string& UpdateSoftwareDate();
const std::string& FindOrphanTitles();
const std::string& DeleteTitle();
const std::string& DeleteCPUs();
const std::string& InsertCPU();
const std::string& DeleteDisks();
const std::string& InsertDisk();
const std::string& UpdateDiskAlerts();
const std::string& UpdateAlertsPresent();
const std::string& CountInstalls();
const std::string& CountTitles();
const std::string& ActiveComputersByName();
const std::string& StorageAll();
const std::string& StorageServers();
const std::string& InsertComputerScan();
const std::string& InsertComputerImport();
const std::string& UpdateComputerImport();
const std::string& UpdateComputerScanLoggedOn();
const std::string& UpdateComputerScanNoUser();
const std::string& Version9Select();
const std::string& Version9Update();
const std::string& Version10Select();
const std::string& Version10Update();

}  // namespace quenlar::jet_sql
