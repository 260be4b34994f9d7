#pragma once
// The machine-information record: everything collected about one computer, carried from the
// collection manager through the worker and the result handlers to storage. A plain value:
// copies own their strings and arrays; every field starts zero or empty, and a field no
// collection step fills stays that way.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/netapi/server_values.h"
#include "platform/wmi/chassis_types.h"
#include "util/date_time.h"

namespace quenlar {

// One fixed drive.
struct TDriveInfoRec_QS2 {
  std::string Reserved1;    // never filled
  std::string DriveLetter;  // such as "C:"
  std::int64_t FreeMB = 0;
  std::int32_t FreePerc = 0;  // free space, percent
  std::int64_t SizeMB = 0;
  bool IsRemovable = false;
  std::int32_t Reserved2 = 0;  // never filled

  bool operator==(const TDriveInfoRec_QS2&) const = default;
};

// One processor.
struct TCPUInfoRec_QS2 {
  std::int32_t MHz = 0;  // rounded clock speed (RoundClockSpeed)
  std::string IDString;  // family/model/stepping text
  std::string VendorID;
  std::string ProcessorNameString;  // marketing name
  std::int32_t FeatureSet = 0;      // feature bits; 0 when read through WMI

  bool operator==(const TCPUInfoRec_QS2&) const = default;
};

// Values of TMachineInfoRec_QS2::CPUAchitecture.
inline constexpr std::uint8_t kCPUArchitectureX86 = 1;  // also unknown
inline constexpr std::uint8_t kCPUArchitectureX64 = 2;
inline constexpr std::uint8_t kCPUArchitectureItanium = 3;

struct TMachineInfoRec_QS2 {
  std::int32_t Reserved1 = 0;       // never filled; the native file expects zero
  bool IsOnline = false;            // true once any step has read data from the computer
  bool IsLoggedOn = false;          // true when a user name was found
  std::string ComputerName;         // the name given to Connect
  std::int32_t Reserved2 = 0;       // never filled; the native file expects zero
  std::uint8_t CPUAchitecture = 0;  // kCPUArchitecture*
  std::string SerialNumber;
  std::string Model;
  std::string Manufacturer;
  std::uint8_t ChassisType = 0;  // kChassis* (platform/wmi/chassis_types.h)
  std::int32_t PlatformID = 0;   // kPlatform* (platform/netapi/server_values.h), 0 unknown
  std::int32_t VersionMajor = 0;
  std::int32_t VersionMinor = 0;
  std::uint32_t sv101Type = 0;  // server_type bits (platform/netapi/server_values.h)
  std::string Comment;          // computer description
  std::int32_t TzsType = 0;     // written by storage only
  std::string UserName;         // logged-on user, without domain
  std::string LogonDomain;
  std::string LogonReserved;  // always empty
  std::string LogonServer;    // without leading backslashes
  std::string OSProductName;
  std::string OSCurrentVersion;  // such as "5.1.2600" or "5.1"
  std::string OSCurrentType;
  std::string OSCurrentBuildNumber;
  std::string OSSystemRoot;
  std::string OSProductID;
  std::string OSRegisteredOwner;
  std::string OSRegisteredOrganization;
  std::string OSServicePackVersion;
  TDateTime OSInstallDate = 0;
  std::uint32_t NetworkInfoIP = 0;       // network byte order: first octet in the lowest byte
  std::string IPAddressText;             // the same address as text, as read
  std::int64_t NetworkInfoMAC = 0;       // see MACStrToInt64
  std::uint32_t NetworkInfoGateway = 0;  // network byte order
  std::uint32_t NetworkSubnetMask = 0;   // network byte order
  std::string TcpipImagePath;
  std::string DNSHostName;
  std::string DNSDomain;
  std::string TcpipProviderPath;
  bool IsDNSServer = false;
  bool IsDHCPServer = false;
  bool IsWinsServer = false;
  std::int32_t MemTotalPhysicalMB = 0;
  std::int32_t MemAvailPhysicalMB = 0;
  std::int32_t MemTotalPageFileMB = 0;
  std::int32_t MemAvailPageFileMB = 0;
  std::int32_t MemTotalVirtualMB = 0;
  std::int32_t MemAvailVirtualMB = 0;
  std::int32_t MemoryLoad = 0;  // percent
  TDateTime LastHWUpdate = 0;
  TDateTime LastSWUpdate = 0;
  TDateTime LastUserUpdate = 0;
  TDateTime LastOnline = 0;
  TDateTime DeletedDate = 0;    // zero = not deleted; used by storage
  TDateTime AddedDate = 0;      // used by storage
  TDateTime ReservedTime1 = 0;  // never filled
  TDateTime LastBootTime = 0;
  TDateTime ReservedTime2 = 0;            // never filled; the native file expects zero
  std::vector<TDriveInfoRec_QS2> Drives;  // fixed drives
  std::vector<TCPUInfoRec_QS2> CPUs;
  bool CluIsCluster = false;
  bool CluIsVirtual = false;  // a virtual machine or a cluster virtual server
  std::string CluClusterName;
  std::vector<std::string> CluNodeNames;  // their number is the cluster's node count
  std::string SoftwareList;               // installed software titles, CR LF separated

  bool operator==(const TMachineInfoRec_QS2&) const = default;
};

}  // namespace quenlar
