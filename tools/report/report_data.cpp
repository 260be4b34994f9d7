/*
 * Turns a machine-information record into the report's plain computer row and puts loaded rows
 * into display order. The operating-system class name falls back from the version-derived name to
 * the record's own trimmed name and then to "Unknown". Both sorts are stable, so rows that the
 * comparison ranks as equal keep the order in which the store gave them.
 */
#include "report_data.h"

#include <algorithm>

#include "inventory/machine_info_conversions.h"
#include "util/string_utils.h"

namespace quenlar {

std::string OSClassName(std::int32_t platformID, std::int32_t major, std::int32_t minor,
                        std::uint32_t serverTypeBits, const std::string& recordName) {
  std::string name;
  OSNameFromVersion(platformID, major, minor, serverTypeBits, name);
  // When the version gives no name, the record's name is used after trimming; for example, an
  // OSProductName of "  Linux " gives "Linux", and a blank one gives "Unknown".
  if (name.empty()) name = Trim(recordName);
  return name.empty() ? "Unknown" : name;
}

TReportComputer ComputerFromRecord(const TMachineInfoRec_QS2& record) {
  TReportComputer computer;
  computer.name = record.ComputerName;
  computer.address = record.IPAddressText;
  computer.domain = record.LogonDomain;
  computer.user = record.UserName;
  computer.os = Trim(record.OSProductName);
  computer.osClass = OSClassName(record.PlatformID, record.VersionMajor, record.VersionMinor,
                                 record.sv101Type, record.OSProductName);
  computer.servicePack = record.OSServicePackVersion;
  computer.manufacturer = record.Manufacturer;
  computer.model = record.Model;
  computer.serial = record.SerialNumber;
  // The processor figure is the number of CPU entries in the record, not a field of it.
  computer.processors = static_cast<std::int64_t>(record.CPUs.size());
  computer.memoryMB = record.MemTotalPhysicalMB;
  for (const TDriveInfoRec_QS2& drive : record.Drives) {
    // Removable drives are dropped, so `drives` holds fixed drives only, as the database reader's
    // IsRemovable filter also gives.
    if (drive.IsRemovable) continue;
    computer.drives.push_back({drive.DriveLetter, drive.SizeMB, drive.FreeMB});
  }
  computer.lastSeen = record.LastOnline;
  computer.online = record.IsOnline;
  computer.loggedOn = record.IsLoggedOn;
  computer.serverType = record.sv101Type;
  computer.dnsServer = record.IsDNSServer;
  computer.dhcpServer = record.IsDHCPServer;
  computer.winsServer = record.IsWinsServer;
  computer.clusterMember = record.CluIsCluster;
  computer.virtualMachine = record.CluIsVirtual;
  computer.clusterName = record.CluClusterName;
  return computer;
}

void SortReportData(TReportData& data) {
  std::stable_sort(data.computers.begin(), data.computers.end(),
                   [](const TReportComputer& a, const TReportComputer& b) {
                     // Computers whose names CompareText ranks as equal keep their load order
                     // because the sort is stable.
                     return CompareText(a.name, b.name) < 0;
                   });
  std::stable_sort(data.installs.begin(), data.installs.end(),
                   [](const TReportInstall& a, const TReportInstall& b) {
                     // Installations group by computer name first and then by title, so each
                     // computer's software comes out together in title order.
                     int byComputer = CompareText(a.computer, b.computer);
                     if (byComputer != 0) return byComputer < 0;
                     return CompareText(a.title, b.title) < 0;
                   });
}

}  // namespace quenlar
