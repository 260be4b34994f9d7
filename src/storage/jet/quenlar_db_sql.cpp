/*
 * Holds every statement sent to the inventory database as fixed text in one table, built once.
 * Three helper functions keep the column and assignment fragments shared by the computer inserts
 * and updates in function-local statics. `Statements()` joins those fragments into the table's
 * texts the first time it is called. `Text()` finds a statement by the enumerator's numeric value,
 * so the table must list exactly one entry per `TStatement`, in declaration order. No text depends
 * on data: values reach the engine only through the named `:Parameter` markers.
 */
#include "storage/jet/quenlar_db_sql.h"

namespace quenlar::jet_sql {

namespace {

// The two inserts of a computer name the same columns and bind the same parameters up to the
// browser roles; they differ in how the alerts and dates are set.
const std::string& InsertComputerHead() {
  // The text stops inside the VALUES list, after `:IsPotentialBrowser` and its comma. A caller
  // must append the fifteen remaining values in column order, from `AlertDiskUnder20Perc` through
  // `CluNodeCount`, and then close both the list and the parenthesis. For example, the scan insert
  // supplies `FALSE,FALSE` for the two alerts, then `Now()` and NULL for the added and deleted
  // dates, then NULL for `LastSWUpdate`.
  static const std::string text =
      "INSERT INTO Computers (IsOnline,IsLoggedOn,ComputerName,CPUAchitecture,SerialNumber,"
      "Model,Manufacturer,ChassisType,PlatformID,VersionMajor,VersionMinor,sv101Type,Comment,"
      "TzsType,UserName,LogonDomain,OSProductName,OSCurrentVersion,OSCurrentType,"
      "OSCurrentBuildNumber,OSSystemRoot,OSProductID,OSRegisteredOwner,"
      "OSRegisteredOrganization,OSServicePackVersion,OSInstallDate,NetworkInfoIP,"
      "NetworkInfoMAC,NetworkInfoGateway,NetworkSubnetMask,IPAddressStr,MACAddressStr,"
      "IPGatewayStr,IPSubnetMaskStr,IPNetworkStr,IsServerOS,IsDNSServer,IsDHCPServer,"
      "IsWinsServer,IsDC,IsPDC,IsBDC,IsSQL,IsTimeServer,IsPrintServer,IsDialinServer,"
      "IsTerminalServer,IsMSCSSevrer,IsLocalBrowser,IsDomainMasterBrowser,IsMasterBrowser,"
      "IsBackupBrowser,IsPotentialBrowser,AlertDiskUnder20Perc,AlertDiskUnder10Perc,"
      "MemTotalPhysicalMB,AddedDate,DeletedDate,LastOnline,LastUserUpdate,LastHWUpdate,"
      "LastSWUpdate,LastBootTime,LastAltered,CluIsCluster,CluIsVirtual,CluClusterName,"
      "CluNodeCount) VALUES (:IsOnline,:IsLoggedOn,:ComputerName,:CPUAchitecture,"
      ":SerialNumber,:Model,:Manufacturer,:ChassisType,:PlatformID,:VersionMajor,"
      ":VersionMinor,:sv101Type,:Comment,:TzsType,:UserName,:LogonDomain,:OSProductName,"
      ":OSCurrentVersion,:OSCurrentType,:OSCurrentBuildNumber,:OSSystemRoot,:OSProductID,"
      ":OSRegisteredOwner,:OSRegisteredOrganization,:OSServicePackVersion,:OSInstallDate,"
      ":NetworkInfoIP,:NetworkInfoMAC,:NetworkInfoGateway,:NetworkSubnetMask,:IPAddressStr,"
      ":MACAddressStr,:IPGatewayStr,:IPSubnetMaskStr,:IPNetworkStr,:IsServerOS,:IsDNSServer,"
      ":IsDHCPServer,:IsWinsServer,:IsDC,:IsPDC,:IsBDC,:IsSQL,:IsTimeServer,:IsPrintServer,"
      ":IsDialinServer,:IsTerminalServer,:IsMSCSSevrer,:IsLocalBrowser,"
      ":IsDomainMasterBrowser,:IsMasterBrowser,:IsBackupBrowser,:IsPotentialBrowser,";
  // The reference stays valid for the whole program, so the table's concatenations can read the
  // string at any point after the first call.
  return text;
}

// The three updates of a computer set the same identity columns and the same facts; the two of a
// scan end alike.
const std::string& UpdateComputerIdentity() {
  // Assigns the twelve identity columns, from `ComputerName` to `TzsType`, and ends with a comma
  // so the next fragment follows directly. `IsOnline`, `IsLoggedOn` and the user columns are left
  // out because each of the three updates sets them in its own way.
  static const std::string text =
      "ComputerName=:ComputerName,CPUAchitecture=:CPUAchitecture,SerialNumber=:SerialNumber,"
      "Model=:Model,Manufacturer=:Manufacturer,ChassisType=:ChassisType,PlatformID=:PlatformID,"
      "VersionMajor=:VersionMajor,VersionMinor=:VersionMinor,sv101Type=:sv101Type,"
      "Comment=:Comment,TzsType=:TzsType,";
  return text;
}

// Used by all three computer updates. Its last assignment also ends with a comma, so it can never
// be the end of a statement.
const std::string& UpdateComputerFacts() {
  // Assigns the OS, network, server role, browser and memory columns. The two disk alert columns
  // are not assigned here, so a computer update leaves them as `UpdateDiskAlerts` or
  // `Version10Update` last set them.
  static const std::string text =
      "OSProductName=:OSProductName,OSCurrentVersion=:OSCurrentVersion,"
      "OSCurrentType=:OSCurrentType,OSCurrentBuildNumber=:OSCurrentBuildNumber,"
      "OSSystemRoot=:OSSystemRoot,OSProductID=:OSProductID,"
      "OSRegisteredOwner=:OSRegisteredOwner,OSRegisteredOrganization=:OSRegisteredOrganization,"
      "OSServicePackVersion=:OSServicePackVersion,OSInstallDate=:OSInstallDate,"
      "NetworkInfoIP=:NetworkInfoIP,NetworkInfoMAC=:NetworkInfoMAC,"
      "NetworkInfoGateway=:NetworkInfoGateway,NetworkSubnetMask=:NetworkSubnetMask,"
      "IPAddressStr=:IPAddressStr,MACAddressStr=:MACAddressStr,IPGatewayStr=:IPGatewayStr,"
      "IPSubnetMaskStr=:IPSubnetMaskStr,IPNetworkStr=:IPNetworkStr,IsServerOS=:IsServerOS,"
      "IsDNSServer=:IsDNSServer,IsDHCPServer=:IsDHCPServer,IsWinsServer=:IsWinsServer,"
      "IsDC=:IsDC,IsPDC=:IsPDC,IsBDC=:IsBDC,IsSQL=:IsSQL,IsTimeServer=:IsTimeServer,"
      "IsPrintServer=:IsPrintServer,IsDialinServer=:IsDialinServer,"
      "IsTerminalServer=:IsTerminalServer,IsMSCSSevrer=:IsMSCSSevrer,"
      "IsLocalBrowser=:IsLocalBrowser,IsDomainMasterBrowser=:IsDomainMasterBrowser,"
      "IsMasterBrowser=:IsMasterBrowser,IsBackupBrowser=:IsBackupBrowser,"
      "IsPotentialBrowser=:IsPotentialBrowser,MemTotalPhysicalMB=:MemTotalPhysicalMB,";
  return text;
}

// Only the two scan updates end with this tail. The import update writes its own ending, which
// binds the added, deleted and software dates.
const std::string& UpdateComputerScanTail() {
  // Setting `DeletedDate` to NULL makes a computer that `MarkInactiveIfNoUpdateSince` had marked
  // inactive active again once it is scanned. `AddedDate` and `LastSWUpdate` are not assigned, so
  // a scan keeps their stored values. `LastAltered` takes the engine's `Now()` rather than a bound
  // value.
  static const std::string text =
      "DeletedDate=NULL,LastOnline=:LastOnline,LastUserUpdate=:LastUserUpdate,"
      "LastHWUpdate=:LastHWUpdate,LastBootTime=:LastBootTime,LastAltered=Now(),"
      "CluIsCluster=:CluIsCluster,CluIsVirtual=:CluIsVirtual,CluClusterName=:CluClusterName,"
      "CluNodeCount=:CluNodeCount WHERE Id=:Id";
  return text;
}

}  // namespace

// The array is built on the first call and reused after that. C++ makes the initialization of a
// function-local static happen once, even when several threads call at the same time. Each entry's
// `id` and `name` repeat its enumerator for messages, but lookups never read them: the position
// alone decides which text a `TStatement` gets. Adding a statement therefore means adding the
// enumerator, raising `kStatementCount` and inserting the entry at the matching place.
const std::array<TStatementText, kStatementCount>& Statements() {
  // The computer-name statements wrap both sides in `UCASE`, so a name matches in any letter case.
  // The `GetDue*` queries treat a NULL last-update column as due and skip rows that carry a
  // `DeletedDate`. `MarkInactiveIfNoUpdateSince` marks a computer inactive by setting
  // `DeletedDate` rather than deleting the row, which is why the active-computer queries test
  // `DeletedDate Is Null`. The three computer updates and the two computer inserts are
  // concatenated from the helper fragments above.
  static const std::array<TStatementText, kStatementCount> kTable = {{
      {TStatement::LastIdentity, "LastIdentity", "SELECT @@IDENTITY AS LastID;"},
      {TStatement::VersionNumber, "VersionNumber",
       "SELECT TOP 1 * FROM DBVersions ORDER BY Version DESC;"},
      {TStatement::SetDatabaseVersion, "SetDatabaseVersion",
       "INSERT INTO DBVersions (Version,Name,Notes,ChangeTime) VALUES (:Version,"
       "'Quenlar Server',:Notes,Now());"},
      {TStatement::GetComputerID, "GetComputerID",
       "SELECT Id FROM Computers WHERE UCASE(ComputerName) = UCASE(:ComputerName);"},
      {TStatement::GetActiveComputers, "GetActiveComputers",
       "SELECT Id, ComputerName FROM Computers WHERE DeletedDate Is Null;"},
      {TStatement::GetDueHardwareUpdate, "GetDueHardwareUpdate",
       "SELECT Id,"
       " ComputerName FROM Computers WHERE (DeletedDate Is Null) AND ((LastHWUpdate < :LastUpdate) "
       "OR (LastHWUpdate IS NULL));"},
      {TStatement::GetDueUserUpdate, "GetDueUserUpdate",
       "SELECT Id,"
       " ComputerName FROM Computers WHERE (DeletedDate Is Null) AND ((LastUserUpdate < "
       ":LastUpdate) OR (LastUserUpdate IS NULL));"},
      {TStatement::GetDueSWUpdate, "GetDueSWUpdate",
       "SELECT Id, ComputerName,"
       " VersionMajor FROM Computers WHERE (DeletedDate Is Null) AND ((LastSWUpdate < :LastUpdate) "
       "OR (LastSWUpdate IS NULL));"},
      {TStatement::GetDueOnlineUpdate, "GetDueOnlineUpdate",
       "SELECT Id,"
       " ComputerName FROM Computers WHERE (DeletedDate Is Null) AND ((LastOnline < :LastUpdate)"
       " OR (LastOnline IS NULL));"},
      {TStatement::UserInfoKnown, "UserInfoKnown",
       "UPDATE Computers SET IsLoggedOn=TRUE,UserName=:UserName,LogonDomain=:LogonDomain,"
       "LastUserUpdate=Now(),LastAltered=Now() WHERE UCASE(ComputerName) = UCASE(:ComputerName);"},
      {TStatement::UserInfoNone, "UserInfoNone",
       "UPDATE Computers SET IsLoggedOn=FALSE,LastUserUpdate=Now(),"
       "LastAltered=Now() WHERE UCASE(ComputerName) = UCASE(:ComputerName);"},
      {TStatement::OnlineStatusOnline, "OnlineStatusOnline",
       "UPDATE Computers SET IsOnline=TRUE,LastOnline=Now(),"
       "LastAltered=Now() WHERE UCASE(ComputerName) = UCASE(:ComputerName);"},
      {TStatement::OnlineStatusOffline, "OnlineStatusOffline",
       "UPDATE Computers SET IsOnline=FALSE,IsLoggedOn=FALSE,"
       "LastAltered=Now() WHERE UCASE(ComputerName) = UCASE(:ComputerName);"},
      {TStatement::MarkInactiveIfNoUpdateSince, "MarkInactiveIfNoUpdateSince",
       "UPDATE Computers SET DeletedDate=Now() WHERE DeletedDate IS NULL AND LastUserUpdate < "
       ":LastUpdate;"},
      {TStatement::UpdateTitles, "UpdateTitles",
       "SELECT * FROM SoftwareTitles WHERE isStatic = FALSE ORDER BY Title ASC;"},
      {TStatement::GetInstallListByComputerId, "GetInstallListByComputerId",
       "SELECT SoftwareInstalls.Id AS Id,SoftwareTitles.Title AS Title,"
       "SoftwareTitles.Id AS TitleId,SoftwareInstalls.AddedDate AS AddedDate,"
       "SoftwareInstalls.DeletedDate AS DeletedDate,"
       "SoftwareInstalls.IsStatic AS IsStatic  FROM (SoftwareInstalls INNER JOIN SoftwareTitles ON "
       "SoftwareInstalls.TitleId = SoftwareTitles.Id) WHERE ComputerID = :ComputerId ORDER BY"
       " Title ASC;"},
      {TStatement::InsertTitle, "InsertTitle",
       "INSERT INTO SoftwareTitles (Title,AddedDate,DeletedDate,IsStatic) VALUES (:Title,Now(),"
       "NULL,:IsStatic);"},
      {TStatement::DeleteInstall, "DeleteInstall", "DELETE FROM SoftwareInstalls WHERE Id=:Id;"},
      {TStatement::InsertInstall, "InsertInstall",
       "INSERT INTO SoftwareInstalls (ComputerId,TitleId,AddedDate,DeletedDate,"
       "IsStatic) VALUES (:ComputerId,:TitleId,Now(),NULL,:IsStatic);"},
      {TStatement::UpdateSoftwareDate, "UpdateSoftwareDate",
       "UPDATE Computers SET LastSWUpdate=Now(),LastAltered=Now() WHERE Id=:Id;"},
      {TStatement::FindOrphanTitles, "FindOrphanTitles",
       "Select SoftwareTitles.* FROM SoftwareTitles LEFT OUTER JOIN SoftwareInstalls ON "
       "SoftwareTitles.Id = SoftwareInstalls.TitleId WHERE SoftwareInstalls.TitleId IS NULL;"},
      {TStatement::DeleteTitle, "DeleteTitle", "DELETE FROM SoftwareTitles WHERE Id = :Id;"},
      {TStatement::DeleteCPUs, "DeleteCPUs", "DELETE FROM CPUs WHERE ComputerID = :ComputerID;"},
      {TStatement::InsertCPU, "InsertCPU",
       "INSERT INTO CPUs (ComputerId,CPUNumber,IDString,VendorID,ProcessorNameString,FeatureSet,"
       "MHZ) VALUES (:ComputerId,:CPUNumber,:IDString,:VendorID,:ProcessorNameString,"
       ":FeatureSet,:MHZ);"},
      {TStatement::DeleteDisks, "DeleteDisks", "DELETE FROM Disks WHERE ComputerID = :ComputerID;"},
      {TStatement::InsertDisk, "InsertDisk",
       "INSERT INTO Disks (ComputerId,DiskNumber,DriveLetter,FreeMB,SizeMB,FreePerc,IsRemovable,"
       "Type) VALUES (:ComputerId,:DiskNumber,:DriveLetter,:FreeMB,:SizeMB,:FreePerc,"
       ":IsRemovable,:Type);"},
      {TStatement::UpdateDiskAlerts, "UpdateDiskAlerts",
       "UPDATE Computers SET AlertDiskUnder20Perc = :AlertDiskUnder20Perc,"
       " AlertDiskUnder10Perc = :AlertDiskUnder10Perc WHERE Id = :Id;"},
      {TStatement::UpdateAlertsPresent, "UpdateAlertsPresent",
       "UPDATE Computers SET AlertsPresent = (AlertDiskUnder20Perc OR AlertDiskUnder10Perc) WHERE "
       "Id = :Id;"},
      {TStatement::CountInstalls, "CountInstalls",
       "SELECT COUNT(*) AS RowCount  FROM SoftwareInstalls  WHERE DeletedDate IS NULL;"},
      {TStatement::CountTitles, "CountTitles",
       "SELECT COUNT(*) AS RowCount  FROM SoftwareTitles  WHERE DeletedDate IS NULL;"},
      {TStatement::ActiveComputersByName, "ActiveComputersByName",
       "SELECT * FROM Computers WHERE DeletedDate Is Null ORDER BY ComputerName ASC;"},
      {TStatement::StorageAll, "StorageAll",
       "SELECT SUM(Disks.SizeMB) AS TotalMB, SUM(Disks.FreeMB) AS FreeMB,"
       " ((SUM(Disks.SizeMB) - SUM(Disks.FreeMB)) / SUM(Disks.SizeMB)) * 100 AS UtilisationPerc "
       "FROM (Disks INNER JOIN Computers ON Disks.ComputerId = Computers.Id) WHERE "
       "Computers.DeletedDate IS NULL AND Disks.IsRemovable = False;"},
      {TStatement::StorageServers, "StorageServers",
       "SELECT SUM(Disks.SizeMB) AS TotalMB, SUM(Disks.FreeMB) AS FreeMB,"
       " ((SUM(Disks.SizeMB) - SUM(Disks.FreeMB)) / SUM(Disks.SizeMB)) * 100 AS UtilisationPerc "
       "FROM (Disks INNER JOIN Computers ON Disks.ComputerId = Computers.Id) WHERE "
       "Computers.DeletedDate IS NULL AND Disks.IsRemovable = False AND Computers.IsServerOS = "
       "True;"},
      {TStatement::InsertComputerScan, "InsertComputerScan",
       InsertComputerHead() +
           "FALSE,FALSE,:MemTotalPhysicalMB,Now(),NULL,:LastOnline,:LastUserUpdate,:LastHWUpdate,"
           "NULL,:LastBootTime,Now(),:CluIsCluster,:CluIsVirtual,:CluClusterName,:CluNodeCount);"},
      {TStatement::InsertComputerImport, "InsertComputerImport",
       InsertComputerHead() +
           "False,False,:MemTotalPhysicalMB,:AddedDate,:DeletedDate,:LastOnline,:LastUserUpdate,"
           ":LastHWUpdate,:LastSWUpdate,:LastBootTime,Now(),:CluIsCluster,:CluIsVirtual,"
           ":CluClusterName,:CluNodeCount);"},
      {TStatement::UpdateComputerImport, "UpdateComputerImport",
       "UPDATE Computers SET IsOnline=:IsOnline,IsLoggedOn=:IsLoggedOn," +
           UpdateComputerIdentity() + "UserName=:UserName,LogonDomain=:LogonDomain," +
           UpdateComputerFacts() +
           "AddedDate=:AddedDate,DeletedDate=:DeletedDate,LastOnline=:LastOnline,"
           "LastUserUpdate=:LastUserUpdate,LastHWUpdate=:LastHWUpdate,LastSWUpdate=:LastSWUpdate,"
           "LastBootTime=:LastBootTime,LastAltered=Now(),CluIsCluster=:CluIsCluster,"
           "CluIsVirtual=:CluIsVirtual,CluClusterName=:CluClusterName,"
           "CluNodeCount=:CluNodeCount WHERE Id=:Id"},
      {TStatement::UpdateComputerScanLoggedOn, "UpdateComputerScanLoggedOn",
       "UPDATE Computers SET IsOnline=:IsOnline,IsLoggedOn=TRUE," + UpdateComputerIdentity() +
           "UserName=:UserName,LogonDomain=:LogonDomain," + UpdateComputerFacts() +
           UpdateComputerScanTail()},
      {TStatement::UpdateComputerScanNoUser, "UpdateComputerScanNoUser",
       "UPDATE Computers SET IsOnline=:IsOnline,IsLoggedOn=FALSE," + UpdateComputerIdentity() +
           UpdateComputerFacts() + UpdateComputerScanTail()},
      {TStatement::Version9Select, "Version9Select",
       "SELECT ID, NetworkInfoIP, NetworkInfoMAC, NetworkInfoGateway,"
       " NetworkSubnetMask FROM Computers;"},
      {TStatement::Version9Update, "Version9Update",
       "UPDATE Computers SET IPAddressStr=:IPAddressStr,  IPGatewayStr=:IPGatewayStr,"
       " IPSubnetMaskStr=:IPSubnetMaskStr, IPNetworkStr=:IPNetworkStr,"
       " MACAddressStr=:MACAddressStr WHERE ID=:ID;"},
      {TStatement::Version10Select, "Version10Select",
       "SELECT ID, sv101Type, ComputerState FROM Computers;"},
      {TStatement::Version10Update, "Version10Update",
       "UPDATE Computers SET IsDC=:IsDC,IsPDC=:IsPDC,IsBDC=:IsBDC,IsSQL=:IsSQL,"
       "IsTimeServer=:IsTimeServer,IsPrintServer=:IsPrintServer,IsDialinServer=:IsDialinServer,"
       "IsTerminalServer=:IsTerminalServer,IsMSCSSevrer=:IsMSCSSevrer,"
       "IsLocalBrowser=:IsLocalBrowser,IsDomainMasterBrowser=:IsDomainMasterBrowser,"
       "IsMasterBrowser=:IsMasterBrowser,IsBackupBrowser=:IsBackupBrowser,"
       "IsPotentialBrowser=:IsPotentialBrowser, AlertDiskUnder20Perc=:AlertDiskUnder20Perc,"
       "AlertDiskUnder10Perc=:AlertDiskUnder10Perc, AlertsPresent=:AlertsPresent WHERE ID = :ID;"},
  }};
  // The returned reference refers to the static array, which lives until the program ends.
  return kTable;
}

// Looks up a statement's text by its position in the table. For example, `GetComputerID` is the
// fourth enumerator, so its cast gives 3 and it reads `kTable[3]`, which is the `SELECT Id FROM
// Computers ...` entry.
const std::string& Text(TStatement statement) {
  // The cast gives the enumerator's position only because the `TStatement` enumerators take their
  // default values, counting up from zero.
  return Statements()[static_cast<std::size_t>(statement)].text;
}

}  // namespace quenlar::jet_sql
