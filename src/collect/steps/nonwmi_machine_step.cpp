// The non-WMI machine step: everything the registry, the network functions and the service
// manager tell about an NT-family computer.
#include <algorithm>
#include <exception>

#include "collect/steps/nonwmi_steps.h"
#include "inventory/machine_info_conversions.h"
#include "util/date_time.h"

namespace quenlar {

namespace {

// The record's drive table was built for the letters A: to Z: and one more.
constexpr std::size_t kMaxCopiedDrives = 27;

// Any raise from GetTcpipInfo (unreachable registry, unresolved name) passes up to
// NonWMI_MachineInfo before any network field of the record is written.
void FillNetwork(const std::string& name, TMachineInfoRec_QS2& rec) {
  const TTcpipRec tcpip = GetTcpipInfo(name);
  rec.NetworkInfoMAC = tcpip.MAC;
  rec.IPAddressText = tcpip.IPAddress;
  // IPAddress stays empty when the name gave no usable address, so IPAddressText is then empty as
  // well.
  rec.NetworkInfoIP = StrToIP(tcpip.IPAddress);
  rec.TcpipImagePath = tcpip.ImagePath;
  rec.DNSHostName = tcpip.HostName;
  rec.DNSDomain = tcpip.Domain;
  rec.TcpipProviderPath = tcpip.ProviderPath;
  rec.IsDNSServer = tcpip.IsDNSServer;
  rec.IsWinsServer = tcpip.IsWinsServer;
  rec.IsDHCPServer = tcpip.IsDHCPServer;
}

void FillOS(const std::string& name, TMachineInfoRec_QS2& rec) {
  const TOSInfo os = GetOSInfo(name);
  rec.OSProductName = os.ProductName;
  rec.OSCurrentVersion = os.CurrentVersion;
  rec.OSCurrentType = os.CurrentType;
  rec.OSCurrentBuildNumber = os.CurrentBuildNumber;
  rec.OSSystemRoot = os.SystemRoot;
  rec.OSProductID = os.ProductID;
  rec.OSRegisteredOwner = os.RegisteredOwner;
  rec.OSRegisteredOrganization = os.RegisteredOrganization;
  rec.OSServicePackVersion = os.CSDVersion;
  rec.CluIsCluster = os.IsCluster;
  rec.CluIsVirtual = os.IsVirtual;
  rec.CluClusterName = os.ClusterName;
  // ReadClusterValues fills only the first NodeCount names, so copying exactly that many keeps the
  // unused empty slots out of the record.
  rec.CluNodeNames.assign(os.NodeNames.begin(), os.NodeNames.begin() + os.NodeCount);
  // A virtual server has no hardware of its own: the serial is cleared and the maker and model get
  // the same cluster values NonWMI_ClusterInfo sets.
  if (os.IsVirtual) {
    rec.SerialNumber.clear();
    rec.Manufacturer = "MSCS";
    rec.Model = "MSCS Virtual";
  }
}

void FillProcessors(const std::string& name, TMachineInfoRec_QS2& rec) {
  const TProcessorInfo processors = GetProcessorInfo(name);
  // Takes Count entries from the front of the table, Count being the number of processor keys
  // found, capped at 64.
  rec.CPUs.assign(processors.CPUs.begin(), processors.CPUs.begin() + processors.Count);
}

// GetMemoryInfo has already turned the monitor's byte counts into megabytes; the load stays a
// percent.
void FillMemory(const std::string& name, TMachineInfoRec_QS2& rec) {
  const TMemoryInfo memory = GetMemoryInfo(name);
  rec.MemTotalPhysicalMB = memory.TotalPhysical;
  rec.MemAvailPhysicalMB = memory.AvailPhysical;
  rec.MemTotalPageFileMB = memory.TotalPageFile;
  rec.MemAvailPageFileMB = memory.AvailPageFile;
  rec.MemTotalVirtualMB = memory.TotalVirtual;
  rec.MemAvailVirtualMB = memory.AvailVirtual;
  rec.MemoryLoad = memory.MemoryLoad;
}

void FillDrives(const std::string& name, TMachineInfoRec_QS2& rec) {
  const TDiskList disks = GetDiskInfo(name);
  // Each listed drive gets a default slot; the loop below fills at most the first 27 of them from
  // the list.
  rec.Drives.assign(disks.size(), TDriveInfoRec_QS2{});
  const std::size_t copied = std::min(disks.size(), kMaxCopiedDrives);
  for (std::size_t i = 0; i < copied; ++i) {
    TDriveInfoRec_QS2& drive = rec.Drives[i];
    drive.DriveLetter = disks[i].Drive;
    drive.FreeMB = disks[i].FreeMB;
    drive.FreePerc = disks[i].FreePerc;
    drive.SizeMB = disks[i].SizeMB;
    drive.IsRemovable = disks[i].IsRemovable;
  }
}

}  // namespace

// Reads the user first, then, on NT-family computers only, network, OS, processors, memory and
// drives in that order, each writing straight into the record. A raise from any reader stops the
// later ones and leaves the fields already written in place.
void NonWMI_MachineInfo(TCollectionTarget& target) {
  const char* const procName = "TCollectionManager.NonWMI_MachineInfo";
  target.DoLog("NonWMI_MachineInfo : Start", log_level::kDebug, procName);
  // This call sits outside the try, so a failed user read ends the step before any machine field
  // is touched.
  NonWMI_User(target);  // reports its own failure
  TMachineInfoRec_QS2& rec = target.Rec;
  try {
    // Windows 9x keeps none of this where these readers look.
    if (rec.PlatformID >= kPlatformNT) {
      const std::string& name = target.MachineName;
      FillNetwork(name, rec);
      FillOS(name, rec);
      FillProcessors(name, rec);
      FillMemory(name, rec);
      FillDrives(name, rec);
    }
    // Reached only when every reader succeeded or the platform is below NT, so these times and the
    // online flag mark a finished read.
    rec.LastHWUpdate = Now();
    rec.IsOnline = true;
    rec.LastOnline = Now();
  } catch (const std::exception& error) {
    target.DoLog(DescribeException(error), log_level::kInfo, procName);
    // The failure is reported at info level and passed on to the collection manager.
    throw;
  }
}

}  // namespace quenlar
