#include "storage/jet/quenlar_db_sql.h"

namespace quenlar::jet_sql {

const std::string& LastIdentity() {
  static const std::string text = "SELECT @@IDENTITY AS LastID;";
  return text;
}

const std::string& VersionNumber() {
  static const std::string text = "SELECT TOP 1 * FROM DBVersions ORDER BY Version DESC;";
  return text;
}

const std::string& SetDatabaseVersion() {
  static const std::string text =
      "INSERT INTO DBVersions (Version,Name,Notes,ChangeTime) VALUES (:Version,"
      "'Quenlar Server',:Notes,Now());";
  return text;
}

const std::string& GetComputerID() {
  static const std::string text =
      "SELECT Id FROM Computers WHERE UCASE(ComputerName) = UCASE(:ComputerName);";
  return text;
}

const std::string& GetActiveComputers() {
  static const std::string text =
      "SELECT Id, ComputerName FROM Computers WHERE DeletedDate Is Null;";
  return text;
}

const std::string& GetDueHardwareUpdate() {
  static const std::string text =
      "SELECT Id,"
      " ComputerName FROM Computers WHERE (DeletedDate Is Null) AND ((LastHWUpdate < :LastUpdate) "
      "OR (LastHWUpdate IS NULL));";
  return text;
}

const std::string& GetDueUserUpdate() {
  static const std::string text =
      "SELECT Id,"
      " ComputerName FROM Computers WHERE (DeletedDate Is Null) AND ((LastUserUpdate < "
      ":LastUpdate) OR (LastUserUpdate IS NULL));";
  return text;
}

const std::string& GetDueSWUpdate() {
  static const std::string text =
      "SELECT Id, ComputerName,"
      " VersionMajor FROM Computers WHERE (DeletedDate Is Null) AND ((LastSWUpdate < :LastUpdate) "
      "OR (LastSWUpdate IS NULL));";
  return text;
}

const std::string& GetDueOnlineUpdate() {
  static const std::string text =
      "SELECT Id,"
      " ComputerName FROM Computers WHERE (DeletedDate Is Null) AND ((LastOnline < :LastUpdate) OR "
      "(LastOnline IS NULL));";
  return text;
}

const std::string& UserInfoKnown() {
  static const std::string text =
      "UPDATE Computers SET IsLoggedOn=TRUE,UserName=:UserName,LogonDomain=:LogonDomain,"
      "LastUserUpdate=Now(),LastAltered=Now() WHERE UCASE(ComputerName) = UCASE(:ComputerName);";
  return text;
}

const std::string& UserInfoNone() {
  static const std::string text =
      "UPDATE Computers SET IsLoggedOn=FALSE,LastUserUpdate=Now(),"
      "LastAltered=Now() WHERE UCASE(ComputerName) = UCASE(:ComputerName);";
  return text;
}

const std::string& OnlineStatusOnline() {
  static const std::string text =
      "UPDATE Computers SET IsOnline=TRUE,LastOnline=Now(),"
      "LastAltered=Now() WHERE UCASE(ComputerName) = UCASE(:ComputerName);";
  return text;
}

const std::string& OnlineStatusOffline() {
  static const std::string text =
      "UPDATE Computers SET IsOnline=FALSE,IsLoggedOn=FALSE,"
      "LastAltered=Now() WHERE UCASE(ComputerName) = UCASE(:ComputerName);";
  return text;
}

const std::string& MarkInactiveIfNoUpdateSince() {
  static const std::string text =
      "UPDATE Computers SET DeletedDate=Now() WHERE DeletedDate IS NULL AND LastUserUpdate < "
      ":LastUpdate;";
  return text;
}

const std::string& UpdateTitles() {
  static const std::string text =
      "SELECT * FROM SoftwareTitles WHERE isStatic = FALSE ORDER BY Title ASC;";
  return text;
}

const std::string& GetInstallListByComputerId() {
  static const std::string text =
      "SELECT SoftwareInstalls.Id AS Id,SoftwareTitles.Title AS Title,"
      "SoftwareTitles.Id AS TitleId,SoftwareInstalls.AddedDate AS AddedDate,"
      "SoftwareInstalls.DeletedDate AS DeletedDate,"
      "SoftwareInstalls.IsStatic AS IsStatic  FROM (SoftwareInstalls INNER JOIN SoftwareTitles ON "
      "SoftwareInstalls.TitleId = SoftwareTitles.Id) WHERE ComputerID = :ComputerId ORDER BY Title "
      "ASC;";
  return text;
}

const std::string& InsertTitle() {
  static const std::string text =
      "INSERT INTO SoftwareTitles (Title,AddedDate,DeletedDate,IsStatic) VALUES (:Title,Now(),"
      "NULL,:IsStatic);";
  return text;
}

const std::string& DeleteInstall() {
  static const std::string text = "DELETE FROM SoftwareInstalls WHERE Id=:Id;";
  return text;
}

const std::string& InsertInstall() {
  static const std::string text =
      "INSERT INTO SoftwareInstalls (ComputerId,TitleId,AddedDate,DeletedDate,"
      "IsStatic) VALUES (:ComputerId,:TitleId,Now(),NULL,:IsStatic);";
  return text;
}

const std::string& UpdateSoftwareDate() {
  static const std::string text =
      "UPDATE Computers SET LastSWUpdate=Now(),LastAltered=Now() WHERE Id=:Id;";
  return text;
}

const std::string& FindOrphanTitles() {
  static const std::string text =
      "Select SoftwareTitles.* FROM SoftwareTitles LEFT OUTER JOIN SoftwareInstalls ON "
      "SoftwareTitles.Id = SoftwareInstalls.TitleId WHERE SoftwareInstalls.TitleId IS NULL;";
  return text;
}

const std::string& DeleteTitle() {
  static const std::string text = "DELETE FROM SoftwareTitles WHERE Id = :Id;";
  return text;
}

const std::string& DeleteCPUs() {
  static const std::string text = "DELETE FROM CPUs WHERE ComputerID = :ComputerID;";
  return text;
}

const std::string& InsertCPU() {
  static const std::string text =
      "INSERT INTO CPUs (ComputerId,CPUNumber,IDString,VendorID,ProcessorNameString,FeatureSet,"
      "MHZ) VALUES (:ComputerId,:CPUNumber,:IDString,:VendorID,:ProcessorNameString,"
      ":FeatureSet,:MHZ);";
  return text;
}

const std::string& DeleteDisks() {
  static const std::string text = "DELETE FROM Disks WHERE ComputerID = :ComputerID;";
  return text;
}

const std::string& InsertDisk() {
  static const std::string text =
      "INSERT INTO Disks (ComputerId,DiskNumber,DriveLetter,FreeMB,SizeMB,FreePerc,IsRemovable,"
      "Type) VALUES (:ComputerId,:DiskNumber,:DriveLetter,:FreeMB,:SizeMB,:FreePerc,"
      ":IsRemovable,:Type);";
  return text;
}

const std::string& UpdateDiskAlerts() {
  static const std::string text =
      "UPDATE Computers SET AlertDiskUnder20Perc = :AlertDiskUnder20Perc,"
      " AlertDiskUnder10Perc = :AlertDiskUnder10Perc WHERE Id = :Id;";
  return text;
}

const std::string& UpdateAlertsPresent() {
  static const std::string text =
      "UPDATE Computers SET AlertsPresent = (AlertDiskUnder20Perc OR AlertDiskUnder10Perc) WHERE "
      "Id = :Id;";
  return text;
}

const std::string& CountInstalls() {
  static const std::string text =
      "SELECT COUNT(*) AS RowCount  FROM SoftwareInstalls  WHERE DeletedDate IS NULL;";
  return text;
}

const std::string& CountTitles() {
  static const std::string text =
      "SELECT COUNT(*) AS RowCount  FROM SoftwareTitles  WHERE DeletedDate IS NULL;";
  return text;
}

const std::string& ActiveComputersByName() {
  static const std::string text =
      "SELECT * FROM Computers WHERE DeletedDate Is Null ORDER BY ComputerName ASC;";
  return text;
}

const std::string& StorageAll() {
  static const std::string text =
      "SELECT SUM(Disks.SizeMB) AS TotalMB, SUM(Disks.FreeMB) AS FreeMB,"
      " ((SUM(Disks.SizeMB) - SUM(Disks.FreeMB)) / SUM(Disks.SizeMB)) * 100 AS UtilisationPerc "
      "FROM (Disks INNER JOIN Computers ON Disks.ComputerId = Computers.Id) WHERE "
      "Computers.DeletedDate IS NULL AND Disks.IsRemovable = False;";
  return text;
}

const std::string& StorageServers() {
  static const std::string text =
      "SELECT SUM(Disks.SizeMB) AS TotalMB, SUM(Disks.FreeMB) AS FreeMB,"
      " ((SUM(Disks.SizeMB) - SUM(Disks.FreeMB)) / SUM(Disks.SizeMB)) * 100 AS UtilisationPerc "
      "FROM (Disks INNER JOIN Computers ON Disks.ComputerId = Computers.Id) WHERE "
      "Computers.DeletedDate IS NULL AND Disks.IsRemovable = False AND Computers.IsServerOS = "
      "True;";
  return text;
}

const std::string& InsertComputerScan() {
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
      "CluNodeCount) VALUES (:IsOnline,:IsLoggedOn,:ComputerName,:CPUAchitecture,:SerialNumber,"
      ":Model,:Manufacturer,:ChassisType,:PlatformID,:VersionMajor,:VersionMinor,:sv101Type,"
      ":Comment,:TzsType,:UserName,:LogonDomain,:OSProductName,:OSCurrentVersion,"
      ":OSCurrentType,:OSCurrentBuildNumber,:OSSystemRoot,:OSProductID,:OSRegisteredOwner,"
      ":OSRegisteredOrganization,:OSServicePackVersion,:OSInstallDate,:NetworkInfoIP,"
      ":NetworkInfoMAC,:NetworkInfoGateway,:NetworkSubnetMask,:IPAddressStr,:MACAddressStr,"
      ":IPGatewayStr,:IPSubnetMaskStr,:IPNetworkStr,:IsServerOS,:IsDNSServer,:IsDHCPServer,"
      ":IsWinsServer,:IsDC,:IsPDC,:IsBDC,:IsSQL,:IsTimeServer,:IsPrintServer,:IsDialinServer,"
      ":IsTerminalServer,:IsMSCSSevrer,:IsLocalBrowser,:IsDomainMasterBrowser,:IsMasterBrowser,"
      ":IsBackupBrowser,:IsPotentialBrowser,FALSE,FALSE,:MemTotalPhysicalMB,Now(),NULL,"
      ":LastOnline,:LastUserUpdate,:LastHWUpdate,NULL,:LastBootTime,Now(),:CluIsCluster,"
      ":CluIsVirtual,:CluClusterName,:CluNodeCount);";
  return text;
}

const std::string& InsertComputerImport() {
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
      "CluNodeCount) VALUES (:IsOnline,:IsLoggedOn,:ComputerName,:CPUAchitecture,:SerialNumber,"
      ":Model,:Manufacturer,:ChassisType,:PlatformID,:VersionMajor,:VersionMinor,:sv101Type,"
      ":Comment,:TzsType,:UserName,:LogonDomain,:OSProductName,:OSCurrentVersion,"
      ":OSCurrentType,:OSCurrentBuildNumber,:OSSystemRoot,:OSProductID,:OSRegisteredOwner,"
      ":OSRegisteredOrganization,:OSServicePackVersion,:OSInstallDate,:NetworkInfoIP,"
      ":NetworkInfoMAC,:NetworkInfoGateway,:NetworkSubnetMask,:IPAddressStr,:MACAddressStr,"
      ":IPGatewayStr,:IPSubnetMaskStr,:IPNetworkStr,:IsServerOS,:IsDNSServer,:IsDHCPServer,"
      ":IsWinsServer,:IsDC,:IsPDC,:IsBDC,:IsSQL,:IsTimeServer,:IsPrintServer,:IsDialinServer,"
      ":IsTerminalServer,:IsMSCSSevrer,:IsLocalBrowser,:IsDomainMasterBrowser,:IsMasterBrowser,"
      ":IsBackupBrowser,:IsPotentialBrowser,False,False,:MemTotalPhysicalMB,:AddedDate,"
      ":DeletedDate,:LastOnline,:LastUserUpdate,:LastHWUpdate,:LastSWUpdate,:LastBootTime,"
      "Now(),:CluIsCluster,:CluIsVirtual,:CluClusterName,:CluNodeCount);";
  return text;
}

const std::string& UpdateComputerImport() {
  static const std::string text =
      "UPDATE Computers SET IsOnline=:IsOnline,IsLoggedOn=:IsLoggedOn,"
      "ComputerName=:ComputerName,CPUAchitecture=:CPUAchitecture,SerialNumber=:SerialNumber,"
      "Model=:Model,Manufacturer=:Manufacturer,ChassisType=:ChassisType,PlatformID=:PlatformID,"
      "VersionMajor=:VersionMajor,VersionMinor=:VersionMinor,sv101Type=:sv101Type,"
      "Comment=:Comment,TzsType=:TzsType,UserName=:UserName,LogonDomain=:LogonDomain,"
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
      "IsPotentialBrowser=:IsPotentialBrowser,MemTotalPhysicalMB=:MemTotalPhysicalMB,"
      "AddedDate=:AddedDate,DeletedDate=:DeletedDate,LastOnline=:LastOnline,"
      "LastUserUpdate=:LastUserUpdate,LastHWUpdate=:LastHWUpdate,LastSWUpdate=:LastSWUpdate,"
      "LastBootTime=:LastBootTime,LastAltered=Now(),CluIsCluster=:CluIsCluster,"
      "CluIsVirtual=:CluIsVirtual,CluClusterName=:CluClusterName,"
      "CluNodeCount=:CluNodeCount WHERE Id=:Id";
  return text;
}

const std::string& UpdateComputerScanLoggedOn() {
  static const std::string text =
      "UPDATE Computers SET IsOnline=:IsOnline,IsLoggedOn=TRUE,ComputerName=:ComputerName,"
      "CPUAchitecture=:CPUAchitecture,SerialNumber=:SerialNumber,Model=:Model,"
      "Manufacturer=:Manufacturer,ChassisType=:ChassisType,PlatformID=:PlatformID,"
      "VersionMajor=:VersionMajor,VersionMinor=:VersionMinor,sv101Type=:sv101Type,"
      "Comment=:Comment,TzsType=:TzsType,UserName=:UserName,LogonDomain=:LogonDomain,"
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
      "IsPotentialBrowser=:IsPotentialBrowser,MemTotalPhysicalMB=:MemTotalPhysicalMB,"
      "DeletedDate=NULL,LastOnline=:LastOnline,LastUserUpdate=:LastUserUpdate,"
      "LastHWUpdate=:LastHWUpdate,LastBootTime=:LastBootTime,LastAltered=Now(),"
      "CluIsCluster=:CluIsCluster,CluIsVirtual=:CluIsVirtual,CluClusterName=:CluClusterName,"
      "CluNodeCount=:CluNodeCount WHERE Id=:Id";
  return text;
}

const std::string& UpdateComputerScanNoUser() {
  static const std::string text =
      "UPDATE Computers SET IsOnline=:IsOnline,IsLoggedOn=FALSE,ComputerName=:ComputerName,"
      "CPUAchitecture=:CPUAchitecture,SerialNumber=:SerialNumber,Model=:Model,"
      "Manufacturer=:Manufacturer,ChassisType=:ChassisType,PlatformID=:PlatformID,"
      "VersionMajor=:VersionMajor,VersionMinor=:VersionMinor,sv101Type=:sv101Type,"
      "Comment=:Comment,TzsType=:TzsType,OSProductName=:OSProductName,"
      "OSCurrentVersion=:OSCurrentVersion,OSCurrentType=:OSCurrentType,"
      "OSCurrentBuildNumber=:OSCurrentBuildNumber,OSSystemRoot=:OSSystemRoot,"
      "OSProductID=:OSProductID,OSRegisteredOwner=:OSRegisteredOwner,"
      "OSRegisteredOrganization=:OSRegisteredOrganization,"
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
      "IsPotentialBrowser=:IsPotentialBrowser,MemTotalPhysicalMB=:MemTotalPhysicalMB,"
      "DeletedDate=NULL,LastOnline=:LastOnline,LastUserUpdate=:LastUserUpdate,"
      "LastHWUpdate=:LastHWUpdate,LastBootTime=:LastBootTime,LastAltered=Now(),"
      "CluIsCluster=:CluIsCluster,CluIsVirtual=:CluIsVirtual,CluClusterName=:CluClusterName,"
      "CluNodeCount=:CluNodeCount WHERE Id=:Id";
  return text;
}

const std::string& Version9Select() {
  static const std::string text =
      "SELECT ID, NetworkInfoIP, NetworkInfoMAC, NetworkInfoGateway,"
      " NetworkSubnetMask FROM Computers;";
  return text;
}

const std::string& Version9Update() {
  static const std::string text =
      "UPDATE Computers SET IPAddressStr=:IPAddressStr,  IPGatewayStr=:IPGatewayStr,"
      " IPSubnetMaskStr=:IPSubnetMaskStr, IPNetworkStr=:IPNetworkStr,"
      " MACAddressStr=:MACAddressStr WHERE ID=:ID;";
  return text;
}

const std::string& Version10Select() {
  static const std::string text = "SELECT ID, sv101Type, ComputerState FROM Computers;";
  return text;
}

const std::string& Version10Update() {
  static const std::string text =
      "UPDATE Computers SET IsDC=:IsDC,IsPDC=:IsPDC,IsBDC=:IsBDC,IsSQL=:IsSQL,"
      "IsTimeServer=:IsTimeServer,IsPrintServer=:IsPrintServer,IsDialinServer=:IsDialinServer,"
      "IsTerminalServer=:IsTerminalServer,IsMSCSSevrer=:IsMSCSSevrer,"
      "IsLocalBrowser=:IsLocalBrowser,IsDomainMasterBrowser=:IsDomainMasterBrowser,"
      "IsMasterBrowser=:IsMasterBrowser,IsBackupBrowser=:IsBackupBrowser,"
      "IsPotentialBrowser=:IsPotentialBrowser, AlertDiskUnder20Perc=:AlertDiskUnder20Perc,"
      "AlertDiskUnder10Perc=:AlertDiskUnder10Perc, AlertsPresent=:AlertsPresent WHERE ID = :ID;";
  return text;
}

}  // namespace quenlar::jet_sql
