#pragma once
// What the registry and network-function readers hand to the non-WMI steps: one record per
// reader, owned by the caller.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "inventory/machine_info.h"

namespace quenlar {

struct TTcpipRec {
  std::string ImagePath;
  std::string HostName;
  std::string Domain;
  std::string ProviderPath;
  std::string IPAddress;  // dotted text, empty when the name did not give a usable address
  std::int64_t MAC = 0;   // first byte most significant; 0 when ARP does not know it
  bool IsDNSServer = false;
  bool IsDHCPServer = false;
  bool IsWinsServer = false;
};

// The cluster tables are as large as the record the readers were built for.
inline constexpr std::size_t kMaxClusterNodes = 32;
inline constexpr std::size_t kMaxClusterNodeNameLength = 64;

struct TOSInfo {
  std::string ProductName;
  std::string CurrentVersion;
  std::string CurrentType;
  std::string CurrentBuildNumber;
  std::string CSDVersion;
  std::string SystemRoot;
  std::string ProductID;
  std::string RegisteredOwner;
  std::string RegisteredOrganization;
  bool IsCluster = false;
  std::string ClusterName;
  std::array<std::string, kMaxClusterNodes> NodeNames;
  int NodeCount = 0;
  bool IsVirtual = false;
};

struct TLogonInfoRec {
  bool LoggedOn = false;
  std::string UserName;
  std::string Domain;
  std::string Reserved;  // no reader fills it
  std::string LogonServer;
};

inline constexpr std::size_t kMaxProcessors = 64;
// The reader stores one entry fewer than the table holds.
inline constexpr std::size_t kMaxStoredProcessors = kMaxProcessors - 1;

struct TProcessorInfo {
  int Count = 0;  // processor keys found (at most the table's size)
  std::array<TCPUInfoRec_QS2, kMaxProcessors> CPUs;
};

// One drive as the disk reader sees it.
struct TDiskObj {
  std::string Drive;  // "C:", at most 3 characters
  std::int64_t FreeMB = 0;
  std::int64_t SizeMB = 0;
  int FreePerc = 0;
  bool IsRemovable = false;
};

using TDiskList = std::vector<TDiskObj>;  // in the order the server lists its drives

// Megabytes, except the load (percent).
struct TMemoryInfo {
  std::int32_t TotalPhysical = 0;
  std::int32_t AvailPhysical = 0;
  std::int32_t TotalPageFile = 0;
  std::int32_t AvailPageFile = 0;
  std::int32_t TotalVirtual = 0;
  std::int32_t AvailVirtual = 0;
  std::int32_t MemoryLoad = 0;
};

}  // namespace quenlar
