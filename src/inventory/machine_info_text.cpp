/*
 * Renders a machine record as ordered name/value text pairs. A private line builder formats each
 * kind of value: flags as True/False, numbers in decimal, bit sets as padded hex, dates blank for
 * zero, and addresses octet by octet. MachineInfoFields walks the record in field order, expands
 * each drive, processor and cluster node into indexed names, and then hands the lines over.
 */
#include "inventory/machine_info_text.h"

#include <cstdio>

#include "util/date_time.h"

namespace quenlar {

namespace {

// Keeps pairs in call order; nothing is sorted or merged.
class TFieldLines {
 public:
  void Text(const std::string& name, const std::string& value) { lines_.emplace_back(name, value); }
  void Number(const std::string& name, long long value) { Text(name, std::to_string(value)); }
  void Flag(const std::string& name, bool value) { Text(name, value ? "True" : "False"); }
  void Hex(const std::string& name, unsigned long long value, int digits) {
    char text[32];
    // The digit count is a minimum width: with 8, the value 42 gives "0x0000002A", and a longer
    // value still prints in full.
    std::snprintf(text, sizeof text, "0x%0*llX", digits, value);
    Text(name, text);
  }
  void Date(const std::string& name, TDateTime value) {
    // A zero date means unset and prints as an empty value, not as the date zero stands for.
    Text(name, value == 0 ? "" : FormatDateTime("yyyy-mm-dd hh:nn:ss", value));
  }
  // An address kept in network byte order: the first octet in the lowest byte.
  void Address(const std::string& name, std::uint32_t value) {
    Text(name, std::to_string(value & 0xFF) + "." + std::to_string((value >> 8) & 0xFF) + "." +
                   std::to_string((value >> 16) & 0xFF) + "." + std::to_string(value >> 24));
  }
  // Moves the lines out, so it is called once, after the last field.
  std::vector<std::pair<std::string, std::string>> Take() { return std::move(lines_); }

 private:
  std::vector<std::pair<std::string, std::string>> lines_;
};

}  // namespace

// The reserved fields, TzsType, LogonReserved, DeletedDate, AddedDate and SoftwareList are not
// listed. The output has 53 fixed lines plus 5 per drive, 5 per processor and 1 per cluster node.
std::vector<std::pair<std::string, std::string>> MachineInfoFields(const TMachineInfoRec_QS2& rec) {
  TFieldLines out;
  out.Flag("IsOnline", rec.IsOnline);
  out.Flag("IsLoggedOn", rec.IsLoggedOn);
  out.Text("ComputerName", rec.ComputerName);
  out.Number("CPUAchitecture", rec.CPUAchitecture);
  out.Text("SerialNumber", rec.SerialNumber);
  out.Text("Model", rec.Model);
  out.Text("Manufacturer", rec.Manufacturer);
  out.Number("ChassisType", rec.ChassisType);
  out.Number("PlatformID", rec.PlatformID);
  out.Number("VersionMajor", rec.VersionMajor);
  out.Number("VersionMinor", rec.VersionMinor);
  out.Hex("sv101Type", rec.sv101Type, 8);
  out.Text("Comment", rec.Comment);
  out.Text("UserName", rec.UserName);
  out.Text("LogonDomain", rec.LogonDomain);
  out.Text("LogonServer", rec.LogonServer);
  out.Text("OSProductName", rec.OSProductName);
  out.Text("OSCurrentVersion", rec.OSCurrentVersion);
  out.Text("OSCurrentType", rec.OSCurrentType);
  out.Text("OSCurrentBuildNumber", rec.OSCurrentBuildNumber);
  out.Text("OSSystemRoot", rec.OSSystemRoot);
  out.Text("OSProductID", rec.OSProductID);
  out.Text("OSRegisteredOwner", rec.OSRegisteredOwner);
  out.Text("OSRegisteredOrganization", rec.OSRegisteredOrganization);
  out.Text("OSServicePackVersion", rec.OSServicePackVersion);
  out.Date("OSInstallDate", rec.OSInstallDate);
  out.Address("NetworkInfoIP", rec.NetworkInfoIP);
  out.Text("IPAddressText", rec.IPAddressText);
  // Prints the 48-bit hardware address as 12 hex digits; kNoMACAddress shows as 0xFFFFFFFFFFFF.
  out.Hex("NetworkInfoMAC", static_cast<unsigned long long>(rec.NetworkInfoMAC), 12);
  out.Address("NetworkInfoGateway", rec.NetworkInfoGateway);
  out.Address("NetworkSubnetMask", rec.NetworkSubnetMask);
  out.Text("TcpipImagePath", rec.TcpipImagePath);
  out.Text("DNSHostName", rec.DNSHostName);
  out.Text("DNSDomain", rec.DNSDomain);
  out.Text("TcpipProviderPath", rec.TcpipProviderPath);
  out.Flag("IsDNSServer", rec.IsDNSServer);
  out.Flag("IsDHCPServer", rec.IsDHCPServer);
  out.Flag("IsWinsServer", rec.IsWinsServer);
  out.Number("MemTotalPhysicalMB", rec.MemTotalPhysicalMB);
  out.Number("MemAvailPhysicalMB", rec.MemAvailPhysicalMB);
  out.Number("MemTotalPageFileMB", rec.MemTotalPageFileMB);
  out.Number("MemAvailPageFileMB", rec.MemAvailPageFileMB);
  out.Number("MemTotalVirtualMB", rec.MemTotalVirtualMB);
  out.Number("MemAvailVirtualMB", rec.MemAvailVirtualMB);
  out.Number("MemoryLoad", rec.MemoryLoad);
  out.Date("LastHWUpdate", rec.LastHWUpdate);
  out.Date("LastSWUpdate", rec.LastSWUpdate);
  out.Date("LastUserUpdate", rec.LastUserUpdate);
  out.Date("LastOnline", rec.LastOnline);
  out.Date("LastBootTime", rec.LastBootTime);
  // The index in each name, such as "Drives[0].SizeMB", keeps the drives apart; their reserved
  // fields are left out.
  for (std::size_t i = 0; i < rec.Drives.size(); ++i) {
    const std::string drive = "Drives[" + std::to_string(i) + "].";
    out.Text(drive + "DriveLetter", rec.Drives[i].DriveLetter);
    out.Number(drive + "SizeMB", rec.Drives[i].SizeMB);
    out.Number(drive + "FreeMB", rec.Drives[i].FreeMB);
    out.Number(drive + "FreePerc", rec.Drives[i].FreePerc);
    out.Flag(drive + "IsRemovable", rec.Drives[i].IsRemovable);
  }
  for (std::size_t i = 0; i < rec.CPUs.size(); ++i) {
    const std::string cpu = "CPUs[" + std::to_string(i) + "].";
    out.Number(cpu + "MHz", rec.CPUs[i].MHz);
    out.Text(cpu + "IDString", rec.CPUs[i].IDString);
    out.Text(cpu + "VendorID", rec.CPUs[i].VendorID);
    out.Text(cpu + "ProcessorNameString", rec.CPUs[i].ProcessorNameString);
    // Cast to 32 bits so that a negative value prints as eight hex digits rather than sixteen.
    out.Hex(cpu + "FeatureSet", static_cast<std::uint32_t>(rec.CPUs[i].FeatureSet), 8);
  }
  out.Flag("CluIsCluster", rec.CluIsCluster);
  out.Flag("CluIsVirtual", rec.CluIsVirtual);
  out.Text("CluClusterName", rec.CluClusterName);
  // No count line is written; the number of node lines is the count.
  for (std::size_t i = 0; i < rec.CluNodeNames.size(); ++i) {
    out.Text("CluNodeNames[" + std::to_string(i) + "]", rec.CluNodeNames[i]);
  }
  return out.Take();
}

}  // namespace quenlar
