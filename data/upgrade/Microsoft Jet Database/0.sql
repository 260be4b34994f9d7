/*
  Quenlar Server inventory database, schema version 0.
  The first generation of the inventory: one row per computer ever seen, the software titles,
  which title is installed where, and the fixed and removable drives of each computer.
  Runs against the template database, which holds only DBVersions.
*/

-- One row per computer; a computer that ages out keeps its row and gets a DeletedDate.
CREATE TABLE Computers (
  Id COUNTER PRIMARY KEY,
  IsOnline YESNO DEFAULT FALSE,
  IsLoggedOn YESNO DEFAULT FALSE,
  ComputerName TEXT(255),
  PlatformID LONG,
  VersionMajor LONG,
  VersionMinor LONG,
  sv101Type LONG,
  Comment TEXT(255),
  TzsType LONG,
  UserName TEXT(255),
  LogonDomain TEXT(255),
  OSProductName TEXT(255),
  OSCurrentVersion TEXT(50),
  OSCurrentType TEXT(255),
  OSCurrentBuildNumber TEXT(50),
  OSSystemRoot TEXT(255),
  OSProductID TEXT(255),
  OSRegisteredOwner TEXT(255),
  OSRegisteredOrganization TEXT(255),
  OSServicePackVersion TEXT(255),
  OSInstallDate DATETIME,
  NetworkInfoIP LONG,
  NetworkInfoMAC DOUBLE,
  NetworkInfoGateway LONG,
  NetworkSubnetMask LONG,
  ComputerState LONG DEFAULT 0,
  AddedDate DATETIME,
  DeletedDate DATETIME,
  LastOnline DATETIME,
  LastUserUpdate DATETIME,
  LastHWUpdate DATETIME,
  LastSWUpdate DATETIME,
  LastBootTime DATETIME
);
PROCESS;

-- Every distinct title ever reported, whatever its letter case.
CREATE TABLE SoftwareTitles (
  Id COUNTER PRIMARY KEY,
  Title TEXT(255),
  AddedDate DATETIME
);
PROCESS;

-- One row per title installed on a computer; rows are deleted when the title goes away.
CREATE TABLE SoftwareInstalls (
  Id COUNTER PRIMARY KEY,
  ComputerId LONG,
  TitleId LONG,
  AddedDate DATETIME
);
PROCESS;

-- Drives of a computer, rewritten whole by every hardware scan. Sizes are in MB; DOUBLE keeps
-- sizes beyond 2 TB exact.
CREATE TABLE Disks (
  ComputerId LONG,
  DiskNumber LONG,
  DriveLetter TEXT(10),
  FreeMB DOUBLE,
  SizeMB DOUBLE,
  FreePerc DOUBLE,
  IsRemovable YESNO DEFAULT FALSE,
  Type LONG
);
PROCESS;
