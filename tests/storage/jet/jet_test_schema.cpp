#include "jet_test_schema.h"

#include "storage/jet/jet_connection.h"

namespace quenlar {

const std::vector<std::string>& InventorySchemaJet() {
  static const std::vector<std::string> kSchema = {
      "CREATE TABLE DBVersions (Version LONG, Name TEXT(50), Notes MEMO, ChangeTime DATETIME);",
      "CREATE TABLE Computers (Id COUNTER PRIMARY KEY, IsOnline YESNO, IsLoggedOn YESNO, "
      "ComputerName TEXT(255) NOT NULL, CPUAchitecture BYTE, SerialNumber TEXT(255), "
      "Model TEXT(255), Manufacturer TEXT(255), ChassisType LONG, PlatformID LONG, "
      "VersionMajor LONG, VersionMinor LONG, sv101Type LONG, Comment TEXT(255), TzsType LONG, "
      "UserName TEXT(255), LogonDomain TEXT(255), OSProductName TEXT(255), "
      "OSCurrentVersion TEXT(50), OSCurrentType TEXT(50), OSCurrentBuildNumber TEXT(50), "
      "OSSystemRoot TEXT(255), OSProductID TEXT(50), OSRegisteredOwner TEXT(255), "
      "OSRegisteredOrganization TEXT(255), OSServicePackVersion TEXT(50), "
      "OSInstallDate DATETIME, NetworkInfoIP LONG, NetworkInfoMAC DECIMAL(20,0), "
      "NetworkInfoGateway LONG, NetworkSubnetMask LONG, IPAddressStr TEXT(20), "
      "MACAddressStr TEXT(20), IPGatewayStr TEXT(20), IPSubnetMaskStr TEXT(20), "
      "IPNetworkStr TEXT(20), IsServerOS YESNO, IsDNSServer YESNO, IsDHCPServer YESNO, "
      "IsWinsServer YESNO, IsDC YESNO, IsPDC YESNO, IsBDC YESNO, IsSQL YESNO, "
      "IsTimeServer YESNO, IsPrintServer YESNO, IsDialinServer YESNO, IsTerminalServer YESNO, "
      "IsMSCSSevrer YESNO, IsLocalBrowser YESNO, IsDomainMasterBrowser YESNO, "
      "IsMasterBrowser YESNO, IsBackupBrowser YESNO, IsPotentialBrowser YESNO, "
      "AlertDiskUnder20Perc YESNO DEFAULT FALSE, AlertDiskUnder10Perc YESNO DEFAULT FALSE, "
      "AlertsPresent YESNO DEFAULT FALSE, MemTotalPhysicalMB LONG, AddedDate DATETIME, "
      "DeletedDate DATETIME, LastOnline DATETIME, LastUserUpdate DATETIME, "
      "LastHWUpdate DATETIME, LastSWUpdate DATETIME, LastBootTime DATETIME, "
      "LastAltered DATETIME, CluIsCluster YESNO, CluIsVirtual YESNO, CluClusterName TEXT(255), "
      "CluNodeCount LONG, ComputerState BYTE);",
      "CREATE INDEX ComputerName ON Computers (ComputerName);",
      "CREATE TABLE SoftwareTitles (Id COUNTER PRIMARY KEY, Title TEXT(255) WITH COMPRESSION, "
      "AddedDate DATETIME, DeletedDate DATETIME, IsStatic YESNO DEFAULT FALSE);",
      "CREATE UNIQUE INDEX Title ON SoftwareTitles (Title);",
      "CREATE TABLE SoftwareInstalls (Id COUNTER PRIMARY KEY, ComputerId LONG, TitleId LONG, "
      "AddedDate DATETIME, DeletedDate DATETIME, IsStatic YESNO);",
      "CREATE INDEX ComputerId ON SoftwareInstalls (ComputerId);",
      "CREATE TABLE CPUs (ComputerId LONG, CPUNumber LONG, IDString TEXT(255), "
      "VendorID TEXT(50), ProcessorNameString TEXT(255), FeatureSet LONG, MHZ LONG);",
      "CREATE TABLE Disks (ComputerId LONG, DiskNumber LONG, DriveLetter TEXT(10), FreeMB LONG, "
      "SizeMB LONG, FreePerc DOUBLE, IsRemovable YESNO, Type LONG);",
  };
  return kSchema;
}

const std::vector<std::string>& InventoryStatementsJet() {
  static const std::vector<std::string> kStatements = {
      "SELECT @@IDENTITY AS LastID;",
      "SELECT TOP 1 * FROM DBVersions ORDER BY Version DESC;",
      "INSERT INTO DBVersions (Version,Name,Notes,ChangeTime) VALUES (:Version,'Quenlar "
      "Server',:Notes,Now());",
      "SELECT Id FROM Computers WHERE UCASE(ComputerName) = UCASE(:ComputerName);",
      "SELECT Id, ComputerName FROM Computers WHERE DeletedDate Is Null;",
      "SELECT Id, ComputerName FROM Computers WHERE (DeletedDate Is Null) AND ((LastHWUpdate < "
      ":LastUpdate) OR (LastHWUpdate IS NULL));",
      "SELECT Id, ComputerName FROM Computers WHERE (DeletedDate Is Null) AND ((LastUserUpdate < "
      ":LastUpdate) OR (LastUserUpdate IS NULL));",
      "SELECT Id, ComputerName, VersionMajor FROM Computers WHERE (DeletedDate Is Null) AND "
      "((LastSWUpdate < :LastUpdate) OR (LastSWUpdate IS NULL));",
      "SELECT Id, ComputerName FROM Computers WHERE (DeletedDate Is Null) AND ((LastOnline < "
      ":LastUpdate) OR (LastOnline IS NULL));",
      "UPDATE Computers SET "
      "IsLoggedOn=TRUE,UserName=:UserName,LogonDomain=:LogonDomain,LastUserUpdate=Now(),"
      "LastAltered=Now() WHERE UCASE(ComputerName) = UCASE(:ComputerName);",
      "UPDATE Computers SET IsLoggedOn=FALSE,LastUserUpdate=Now(),LastAltered=Now() WHERE "
      "UCASE(ComputerName) = UCASE(:ComputerName);",
      "UPDATE Computers SET IsOnline=TRUE,LastOnline=Now(),LastAltered=Now() WHERE "
      "UCASE(ComputerName) = UCASE(:ComputerName);",
      "UPDATE Computers SET IsOnline=FALSE,IsLoggedOn=FALSE,LastAltered=Now() WHERE "
      "UCASE(ComputerName) = UCASE(:ComputerName);",
      "UPDATE Computers SET DeletedDate=Now() WHERE DeletedDate IS NULL AND LastUserUpdate < "
      ":LastUpdate;",
      "SELECT * FROM SoftwareTitles WHERE isStatic = FALSE ORDER BY Title ASC;",
      "SELECT SoftwareInstalls.Id AS Id,SoftwareTitles.Title AS Title,SoftwareTitles.Id AS "
      "TitleId,SoftwareInstalls.AddedDate AS AddedDate,SoftwareInstalls.DeletedDate AS "
      "DeletedDate,SoftwareInstalls.IsStatic AS IsStatic  FROM (SoftwareInstalls INNER JOIN "
      "SoftwareTitles ON SoftwareInstalls.TitleId = SoftwareTitles.Id) WHERE ComputerID = "
      ":ComputerId ORDER BY Title ASC;",
      "INSERT INTO SoftwareTitles (Title,AddedDate,DeletedDate,IsStatic) VALUES "
      "(:Title,Now(),NULL,:IsStatic);",
      "DELETE FROM SoftwareInstalls WHERE Id=:Id;",
      "INSERT INTO SoftwareInstalls (ComputerId,TitleId,AddedDate,DeletedDate,IsStatic) VALUES "
      "(:ComputerId,:TitleId,Now(),NULL,:IsStatic);",
      "UPDATE Computers SET LastSWUpdate=Now(),LastAltered=Now() WHERE Id=:Id;",
      "Select SoftwareTitles.* FROM SoftwareTitles LEFT OUTER JOIN SoftwareInstalls ON "
      "SoftwareTitles.Id = SoftwareInstalls.TitleId WHERE SoftwareInstalls.TitleId IS NULL;",
      "DELETE FROM SoftwareTitles WHERE Id = :Id;",
      "DELETE FROM CPUs WHERE ComputerID = :ComputerID;",
      "INSERT INTO CPUs "
      "(ComputerId,CPUNumber,IDString,VendorID,ProcessorNameString,FeatureSet,MHZ) VALUES "
      "(:ComputerId,:CPUNumber,:IDString,:VendorID,:ProcessorNameString,:FeatureSet,:MHZ);",
      "DELETE FROM Disks WHERE ComputerID = :ComputerID;",
      "INSERT INTO Disks "
      "(ComputerId,DiskNumber,DriveLetter,FreeMB,SizeMB,FreePerc,IsRemovable,Type) VALUES "
      "(:ComputerId,:DiskNumber,:DriveLetter,:FreeMB,:SizeMB,:FreePerc,:IsRemovable,:Type);",
      "UPDATE Computers SET AlertDiskUnder20Perc = :AlertDiskUnder20Perc, AlertDiskUnder10Perc = "
      ":AlertDiskUnder10Perc WHERE Id = :Id;",
      "UPDATE Computers SET AlertsPresent = (AlertDiskUnder20Perc OR AlertDiskUnder10Perc) WHERE "
      "Id = :Id;",
      "SELECT COUNT(*) AS RowCount  FROM SoftwareInstalls  WHERE DeletedDate IS NULL;",
      "SELECT COUNT(*) AS RowCount  FROM SoftwareTitles  WHERE DeletedDate IS NULL;",
      "SELECT * FROM Computers WHERE DeletedDate Is Null ORDER BY ComputerName ASC;",
      "SELECT SUM(Disks.SizeMB) AS TotalMB, SUM(Disks.FreeMB) AS FreeMB, ((SUM(Disks.SizeMB) - "
      "SUM(Disks.FreeMB)) / SUM(Disks.SizeMB)) * 100 AS UtilisationPerc FROM (Disks INNER JOIN "
      "Computers ON Disks.ComputerId = Computers.Id) WHERE Computers.DeletedDate IS NULL AND "
      "Disks.IsRemovable = False;",
      "SELECT SUM(Disks.SizeMB) AS TotalMB, SUM(Disks.FreeMB) AS FreeMB, ((SUM(Disks.SizeMB) - "
      "SUM(Disks.FreeMB)) / SUM(Disks.SizeMB)) * 100 AS UtilisationPerc FROM (Disks INNER JOIN "
      "Computers ON Disks.ComputerId = Computers.Id) WHERE Computers.DeletedDate IS NULL AND "
      "Disks.IsRemovable = False AND Computers.IsServerOS = True;",
      "INSERT INTO Computers "
      "(IsOnline,IsLoggedOn,ComputerName,CPUAchitecture,SerialNumber,Model,Manufacturer,"
      "ChassisType,PlatformID,VersionMajor,VersionMinor,sv101Type,Comment,TzsType,UserName,"
      "LogonDomain,OSProductName,OSCurrentVersion,OSCurrentType,OSCurrentBuildNumber,OSSystemRoot,"
      "OSProductID,OSRegisteredOwner,OSRegisteredOrganization,OSServicePackVersion,OSInstallDate,"
      "NetworkInfoIP,NetworkInfoMAC,NetworkInfoGateway,NetworkSubnetMask,IPAddressStr,"
      "MACAddressStr,IPGatewayStr,IPSubnetMaskStr,IPNetworkStr,IsServerOS,IsDNSServer,IsDHCPServer,"
      "IsWinsServer,IsDC,IsPDC,IsBDC,IsSQL,IsTimeServer,IsPrintServer,IsDialinServer,"
      "IsTerminalServer,IsMSCSSevrer,IsLocalBrowser,IsDomainMasterBrowser,IsMasterBrowser,"
      "IsBackupBrowser,IsPotentialBrowser,AlertDiskUnder20Perc,AlertDiskUnder10Perc,"
      "MemTotalPhysicalMB,AddedDate,DeletedDate,LastOnline,LastUserUpdate,LastHWUpdate,"
      "LastSWUpdate,LastBootTime,LastAltered,CluIsCluster,CluIsVirtual,CluClusterName,CluNodeCount)"
      " VALUES "
      "(:IsOnline,:IsLoggedOn,:ComputerName,:CPUAchitecture,:SerialNumber,:Model,:Manufacturer,:"
      "ChassisType,:PlatformID,:VersionMajor,:VersionMinor,:sv101Type,:Comment,:TzsType,:UserName,:"
      "LogonDomain,:OSProductName,:OSCurrentVersion,:OSCurrentType,:OSCurrentBuildNumber,:"
      "OSSystemRoot,:OSProductID,:OSRegisteredOwner,:OSRegisteredOrganization,:"
      "OSServicePackVersion,:OSInstallDate,:NetworkInfoIP,:NetworkInfoMAC,:NetworkInfoGateway,:"
      "NetworkSubnetMask,:IPAddressStr,:MACAddressStr,:IPGatewayStr,:IPSubnetMaskStr,:IPNetworkStr,"
      ":IsServerOS,:IsDNSServer,:IsDHCPServer,:IsWinsServer,:IsDC,:IsPDC,:IsBDC,:IsSQL,:"
      "IsTimeServer,:IsPrintServer,:IsDialinServer,:IsTerminalServer,:IsMSCSSevrer,:IsLocalBrowser,"
      ":IsDomainMasterBrowser,:IsMasterBrowser,:IsBackupBrowser,:IsPotentialBrowser,FALSE,FALSE,:"
      "MemTotalPhysicalMB,Now(),NULL,:LastOnline,:LastUserUpdate,:LastHWUpdate,NULL,:LastBootTime,"
      "Now(),:CluIsCluster,:CluIsVirtual,:CluClusterName,:CluNodeCount);",
      "INSERT INTO Computers "
      "(IsOnline,IsLoggedOn,ComputerName,CPUAchitecture,SerialNumber,Model,Manufacturer,"
      "ChassisType,PlatformID,VersionMajor,VersionMinor,sv101Type,Comment,TzsType,UserName,"
      "LogonDomain,OSProductName,OSCurrentVersion,OSCurrentType,OSCurrentBuildNumber,OSSystemRoot,"
      "OSProductID,OSRegisteredOwner,OSRegisteredOrganization,OSServicePackVersion,OSInstallDate,"
      "NetworkInfoIP,NetworkInfoMAC,NetworkInfoGateway,NetworkSubnetMask,IPAddressStr,"
      "MACAddressStr,IPGatewayStr,IPSubnetMaskStr,IPNetworkStr,IsServerOS,IsDNSServer,IsDHCPServer,"
      "IsWinsServer,IsDC,IsPDC,IsBDC,IsSQL,IsTimeServer,IsPrintServer,IsDialinServer,"
      "IsTerminalServer,IsMSCSSevrer,IsLocalBrowser,IsDomainMasterBrowser,IsMasterBrowser,"
      "IsBackupBrowser,IsPotentialBrowser,AlertDiskUnder20Perc,AlertDiskUnder10Perc,"
      "MemTotalPhysicalMB,AddedDate,DeletedDate,LastOnline,LastUserUpdate,LastHWUpdate,"
      "LastSWUpdate,LastBootTime,LastAltered,CluIsCluster,CluIsVirtual,CluClusterName,CluNodeCount)"
      " VALUES "
      "(:IsOnline,:IsLoggedOn,:ComputerName,:CPUAchitecture,:SerialNumber,:Model,:Manufacturer,:"
      "ChassisType,:PlatformID,:VersionMajor,:VersionMinor,:sv101Type,:Comment,:TzsType,:UserName,:"
      "LogonDomain,:OSProductName,:OSCurrentVersion,:OSCurrentType,:OSCurrentBuildNumber,:"
      "OSSystemRoot,:OSProductID,:OSRegisteredOwner,:OSRegisteredOrganization,:"
      "OSServicePackVersion,:OSInstallDate,:NetworkInfoIP,:NetworkInfoMAC,:NetworkInfoGateway,:"
      "NetworkSubnetMask,:IPAddressStr,:MACAddressStr,:IPGatewayStr,:IPSubnetMaskStr,:IPNetworkStr,"
      ":IsServerOS,:IsDNSServer,:IsDHCPServer,:IsWinsServer,:IsDC,:IsPDC,:IsBDC,:IsSQL,:"
      "IsTimeServer,:IsPrintServer,:IsDialinServer,:IsTerminalServer,:IsMSCSSevrer,:IsLocalBrowser,"
      ":IsDomainMasterBrowser,:IsMasterBrowser,:IsBackupBrowser,:IsPotentialBrowser,False,False,:"
      "MemTotalPhysicalMB,:AddedDate,:DeletedDate,:LastOnline,:LastUserUpdate,:LastHWUpdate,:"
      "LastSWUpdate,:LastBootTime,Now(),:CluIsCluster,:CluIsVirtual,:CluClusterName,:CluNodeCount)"
      ";",
      "UPDATE Computers SET "
      "IsOnline=:IsOnline,IsLoggedOn=:IsLoggedOn,ComputerName=:ComputerName,CPUAchitecture=:"
      "CPUAchitecture,SerialNumber=:SerialNumber,Model=:Model,Manufacturer=:Manufacturer,"
      "ChassisType=:ChassisType,PlatformID=:PlatformID,VersionMajor=:VersionMajor,VersionMinor=:"
      "VersionMinor,sv101Type=:sv101Type,Comment=:Comment,TzsType=:TzsType,UserName=:UserName,"
      "LogonDomain=:LogonDomain,OSProductName=:OSProductName,OSCurrentVersion=:OSCurrentVersion,"
      "OSCurrentType=:OSCurrentType,OSCurrentBuildNumber=:OSCurrentBuildNumber,OSSystemRoot=:"
      "OSSystemRoot,OSProductID=:OSProductID,OSRegisteredOwner=:OSRegisteredOwner,"
      "OSRegisteredOrganization=:OSRegisteredOrganization,OSServicePackVersion=:"
      "OSServicePackVersion,OSInstallDate=:OSInstallDate,NetworkInfoIP=:NetworkInfoIP,"
      "NetworkInfoMAC=:NetworkInfoMAC,NetworkInfoGateway=:NetworkInfoGateway,NetworkSubnetMask=:"
      "NetworkSubnetMask,IPAddressStr=:IPAddressStr,MACAddressStr=:MACAddressStr,IPGatewayStr=:"
      "IPGatewayStr,IPSubnetMaskStr=:IPSubnetMaskStr,IPNetworkStr=:IPNetworkStr,IsServerOS=:"
      "IsServerOS,IsDNSServer=:IsDNSServer,IsDHCPServer=:IsDHCPServer,IsWinsServer=:IsWinsServer,"
      "IsDC=:IsDC,IsPDC=:IsPDC,IsBDC=:IsBDC,IsSQL=:IsSQL,IsTimeServer=:IsTimeServer,IsPrintServer=:"
      "IsPrintServer,IsDialinServer=:IsDialinServer,IsTerminalServer=:IsTerminalServer,"
      "IsMSCSSevrer=:IsMSCSSevrer,IsLocalBrowser=:IsLocalBrowser,IsDomainMasterBrowser=:"
      "IsDomainMasterBrowser,IsMasterBrowser=:IsMasterBrowser,IsBackupBrowser=:IsBackupBrowser,"
      "IsPotentialBrowser=:IsPotentialBrowser,MemTotalPhysicalMB=:MemTotalPhysicalMB,AddedDate=:"
      "AddedDate,DeletedDate=:DeletedDate,LastOnline=:LastOnline,LastUserUpdate=:LastUserUpdate,"
      "LastHWUpdate=:LastHWUpdate,LastSWUpdate=:LastSWUpdate,LastBootTime=:LastBootTime,"
      "LastAltered=Now(),CluIsCluster=:CluIsCluster,CluIsVirtual=:CluIsVirtual,CluClusterName=:"
      "CluClusterName,CluNodeCount=:CluNodeCount WHERE Id=:Id",
      "UPDATE Computers SET "
      "IsOnline=:IsOnline,IsLoggedOn=TRUE,ComputerName=:ComputerName,CPUAchitecture=:"
      "CPUAchitecture,SerialNumber=:SerialNumber,Model=:Model,Manufacturer=:Manufacturer,"
      "ChassisType=:ChassisType,PlatformID=:PlatformID,VersionMajor=:VersionMajor,VersionMinor=:"
      "VersionMinor,sv101Type=:sv101Type,Comment=:Comment,TzsType=:TzsType,UserName=:UserName,"
      "LogonDomain=:LogonDomain,OSProductName=:OSProductName,OSCurrentVersion=:OSCurrentVersion,"
      "OSCurrentType=:OSCurrentType,OSCurrentBuildNumber=:OSCurrentBuildNumber,OSSystemRoot=:"
      "OSSystemRoot,OSProductID=:OSProductID,OSRegisteredOwner=:OSRegisteredOwner,"
      "OSRegisteredOrganization=:OSRegisteredOrganization,OSServicePackVersion=:"
      "OSServicePackVersion,OSInstallDate=:OSInstallDate,NetworkInfoIP=:NetworkInfoIP,"
      "NetworkInfoMAC=:NetworkInfoMAC,NetworkInfoGateway=:NetworkInfoGateway,NetworkSubnetMask=:"
      "NetworkSubnetMask,IPAddressStr=:IPAddressStr,MACAddressStr=:MACAddressStr,IPGatewayStr=:"
      "IPGatewayStr,IPSubnetMaskStr=:IPSubnetMaskStr,IPNetworkStr=:IPNetworkStr,IsServerOS=:"
      "IsServerOS,IsDNSServer=:IsDNSServer,IsDHCPServer=:IsDHCPServer,IsWinsServer=:IsWinsServer,"
      "IsDC=:IsDC,IsPDC=:IsPDC,IsBDC=:IsBDC,IsSQL=:IsSQL,IsTimeServer=:IsTimeServer,IsPrintServer=:"
      "IsPrintServer,IsDialinServer=:IsDialinServer,IsTerminalServer=:IsTerminalServer,"
      "IsMSCSSevrer=:IsMSCSSevrer,IsLocalBrowser=:IsLocalBrowser,IsDomainMasterBrowser=:"
      "IsDomainMasterBrowser,IsMasterBrowser=:IsMasterBrowser,IsBackupBrowser=:IsBackupBrowser,"
      "IsPotentialBrowser=:IsPotentialBrowser,MemTotalPhysicalMB=:MemTotalPhysicalMB,DeletedDate="
      "NULL,LastOnline=:LastOnline,LastUserUpdate=:LastUserUpdate,LastHWUpdate=:LastHWUpdate,"
      "LastBootTime=:LastBootTime,LastAltered=Now(),CluIsCluster=:CluIsCluster,CluIsVirtual=:"
      "CluIsVirtual,CluClusterName=:CluClusterName,CluNodeCount=:CluNodeCount WHERE Id=:Id",
      "UPDATE Computers SET "
      "IsOnline=:IsOnline,IsLoggedOn=FALSE,ComputerName=:ComputerName,CPUAchitecture=:"
      "CPUAchitecture,SerialNumber=:SerialNumber,Model=:Model,Manufacturer=:Manufacturer,"
      "ChassisType=:ChassisType,PlatformID=:PlatformID,VersionMajor=:VersionMajor,VersionMinor=:"
      "VersionMinor,sv101Type=:sv101Type,Comment=:Comment,TzsType=:TzsType,OSProductName=:"
      "OSProductName,OSCurrentVersion=:OSCurrentVersion,OSCurrentType=:OSCurrentType,"
      "OSCurrentBuildNumber=:OSCurrentBuildNumber,OSSystemRoot=:OSSystemRoot,OSProductID=:"
      "OSProductID,OSRegisteredOwner=:OSRegisteredOwner,OSRegisteredOrganization=:"
      "OSRegisteredOrganization,OSServicePackVersion=:OSServicePackVersion,OSInstallDate=:"
      "OSInstallDate,NetworkInfoIP=:NetworkInfoIP,NetworkInfoMAC=:NetworkInfoMAC,"
      "NetworkInfoGateway=:NetworkInfoGateway,NetworkSubnetMask=:NetworkSubnetMask,IPAddressStr=:"
      "IPAddressStr,MACAddressStr=:MACAddressStr,IPGatewayStr=:IPGatewayStr,IPSubnetMaskStr=:"
      "IPSubnetMaskStr,IPNetworkStr=:IPNetworkStr,IsServerOS=:IsServerOS,IsDNSServer=:IsDNSServer,"
      "IsDHCPServer=:IsDHCPServer,IsWinsServer=:IsWinsServer,IsDC=:IsDC,IsPDC=:IsPDC,IsBDC=:IsBDC,"
      "IsSQL=:IsSQL,IsTimeServer=:IsTimeServer,IsPrintServer=:IsPrintServer,IsDialinServer=:"
      "IsDialinServer,IsTerminalServer=:IsTerminalServer,IsMSCSSevrer=:IsMSCSSevrer,IsLocalBrowser="
      ":IsLocalBrowser,IsDomainMasterBrowser=:IsDomainMasterBrowser,IsMasterBrowser=:"
      "IsMasterBrowser,IsBackupBrowser=:IsBackupBrowser,IsPotentialBrowser=:IsPotentialBrowser,"
      "MemTotalPhysicalMB=:MemTotalPhysicalMB,DeletedDate=NULL,LastOnline=:LastOnline,"
      "LastUserUpdate=:LastUserUpdate,LastHWUpdate=:LastHWUpdate,LastBootTime=:LastBootTime,"
      "LastAltered=Now(),CluIsCluster=:CluIsCluster,CluIsVirtual=:CluIsVirtual,CluClusterName=:"
      "CluClusterName,CluNodeCount=:CluNodeCount WHERE Id=:Id",
  };
  return kStatements;
}

void CreateInventoryDatabase(const std::string& path) {
  CreateJetDatabase(path);
  TJetConnection connection;
  connection.Open(path);
  for (const std::string& statement : InventorySchemaJet()) connection.Execute(statement);
}

}  // namespace quenlar
