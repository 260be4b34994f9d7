/*
 * Holds the inventory tables as Jet DDL and builds a database file from them. InventorySchemaJet
 * returns a function-local static list that is built on the first call and shared by every later
 * caller. CreateInventoryDatabase creates the file, opens a connection of its own and executes
 * each statement in list order. That connection is destroyed when the function returns, so callers
 * open the file again themselves.
 */
#include "jet_test_schema.h"

#include "storage/jet/jet_connection.h"

namespace quenlar {

const std::vector<std::string>& InventorySchemaJet() {
  // Each CREATE INDEX comes after the table it names, since statements run in this order. The
  // unique index on Title and the DEFAULT FALSE flags shape what the tests can rely on: titles
  // that differ only by case collide, and unset alert and IsStatic flags read false.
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

void CreateInventoryDatabase(const std::string& path) {
  CreateJetDatabase(path);
  TJetConnection connection;
  connection.Open(path);
  // Statements run one at a time with no transaction around them. A failing statement stops the
  // loop and leaves the tables created so far in the file.
  for (const std::string& statement : InventorySchemaJet()) connection.Execute(statement);
}

}  // namespace quenlar
