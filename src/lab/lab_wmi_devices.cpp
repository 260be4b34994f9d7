// Win32_NetworkAdapterConfiguration, Win32_Processor, Win32_LogicalDisk and Win32_Service of a
// lab host: one instance per adapter, processor, disk and service of its facts, in file order.
#include <algorithm>
#include <cstdio>
#include <limits>

#include "lab/lab_services.h"
#include "lab/lab_text.h"
#include "lab/lab_wmi_classes.h"
#include "platform/wmi/local_wmi_builder.h"
#include "util/string_utils.h"

namespace quenlar {
namespace {

// Codes reported in DriveType, MediaType, ProcessorType and Architecture.
enum TDriveType { kRemovable = 2, kFixed = 3 };
constexpr int kMediaFixed = 12;
constexpr int kMediaRemovable = 11;
constexpr int kProcessorTypeCentral = 3;
constexpr int kArchitectureX86 = 0;
constexpr int kArchitectureX64 = 9;

// Empty text becomes a typed string null rather than an empty string.
TWmiValue TextOrNullIfEmpty(const std::string& text) {
  return text.empty() ? TWmiValue::Null(TCimType::String) : TWmiValue::String(text);
}

std::string DottedAddress(std::uint32_t address) {
  char text[16];
  std::snprintf(text, sizeof text, "%u.%u.%u.%u", address >> 24, (address >> 16) & 0xFF,
                (address >> 8) & 0xFF, address & 0xFF);
  return text;
}

// A size that would pass 64 bits once multiplied by 1024*1024 becomes null. Otherwise 2048 MB
// reports as 2147483648 bytes.
TWmiValue BytesOf(std::uint64_t megabytes) {
  constexpr std::uint64_t kMegabyte = 1024 * 1024;
  if (megabytes > std::numeric_limits<std::uint64_t>::max() / kMegabyte)
    return TWmiValue::Null(TCimType::UInt64);
  return UInt64Value(megabytes * kMegabyte);
}

// A value outside the listed cases gives "Unknown"; StartModeName does the same.
const char* StateName(TLabServiceState state) {
  switch (state) {
    case TLabServiceState::Stopped:
      return "Stopped";
    case TLabServiceState::StartPending:
      return "Start Pending";
    case TLabServiceState::StopPending:
      return "Stop Pending";
    case TLabServiceState::Running:
      return "Running";
    case TLabServiceState::ContinuePending:
      return "Continue Pending";
    case TLabServiceState::PausePending:
      return "Pause Pending";
    case TLabServiceState::Paused:
      return "Paused";
  }
  return "Unknown";
}

const char* StartModeName(TLabStartMode mode) {
  switch (mode) {
    case TLabStartMode::Boot:
      return "Boot";
    case TLabStartMode::System:
      return "System";
    case TLabStartMode::Auto:
      return "Auto";
    case TLabStartMode::Manual:
      return "Manual";
    case TLabStartMode::Disabled:
      return "Disabled";
  }
  return "Unknown";
}

}  // namespace

std::vector<TWmiObject> LabNetworkAdapterConfigurations(const TLabHost& host) {
  std::vector<TWmiObject> result;
  // The list position i serves as Index, InterfaceIndex, the caption prefix and the tail of
  // SettingID, so reordering the adapters in the facts renumbers them all.
  for (std::size_t i = 0; i < host.adapters.size(); ++i) {
    const TLabAdapter& item = host.adapters[i];
    auto index = static_cast<std::int64_t>(i);
    // An adapter without an address counts as disabled: its address, subnet, DNS names, connection
    // metric and gateway all report null.
    bool enabled = item.address != 0;
    char caption[16];
    // The position is padded to eight digits: position 3 gives "[00000003] ".
    std::snprintf(caption, sizeof caption, "[%08u] ", static_cast<unsigned>(i));
    char settingId[40];
    // The position is written as 12 hex digits: position 10 ends the SettingID in -00000000000A}.
    std::snprintf(settingId, sizeof settingId, "{00000000-0000-0000-0000-%012X}",
                  static_cast<unsigned>(i));
    // A gateway is reported only on an enabled adapter whose gateway is nonzero.
    bool routed = enabled && item.gateway != 0;
    // The clamp lets the same value fit the UInt16 gateway metric and the UInt32 connection
    // metric: -5 reports as 0 and 70000 as 65535.
    int metric = std::clamp(item.metric, 0, 0xFFFF);
    TWmiObjectBuilder adapter("Win32_NetworkAdapterConfiguration");
    adapter.Add("Caption", TWmiValue::String(caption + item.description))
        .Add("DefaultIPGateway",
             routed ? StringArray({DottedAddress(item.gateway)}) : NullArray(TCimType::String))
        .Add("Description", TWmiValue::String(item.description))
        .Add("DHCPEnabled", TWmiValue::Boolean(item.dhcp))
        .Add("DNSDomain",
             enabled ? TextOrNullIfEmpty(item.dnsDomain) : TWmiValue::Null(TCimType::String))
        .Add("DNSHostName",
             enabled ? TextOrNullIfEmpty(item.dnsHost) : TWmiValue::Null(TCimType::String))
        .Add("DNSServerSearchOrder", NullArray(TCimType::String))
        .Add("GatewayCostMetric", routed ? TWmiValue::Array(TCimType::UInt16, {UInt16Value(metric)})
                                         : NullArray(TCimType::UInt16))
        .Key("Index", UInt32Value(index))
        .Add("InterfaceIndex", UInt32Value(index))
        .Add("IPAddress",
             enabled ? StringArray({DottedAddress(item.address)}) : NullArray(TCimType::String))
        .Add("IPConnectionMetric",
             enabled ? UInt32Value(metric) : TWmiValue::Null(TCimType::UInt32))
        .Add("IPEnabled", TWmiValue::Boolean(enabled))
        .Add("IPSubnet",
             enabled ? StringArray({DottedAddress(item.mask)}) : NullArray(TCimType::String))
        .Add("MACAddress", item.mac != 0 ? TWmiValue::String(FormatLabMac(item.mac))
                                         : TWmiValue::Null(TCimType::String))
        .Add("ServiceName", TWmiValue::Null(TCimType::String))
        .Add("SettingID", TWmiValue::String(settingId));
    result.push_back(adapter.Take());
  }
  return result;
}

std::vector<TWmiObject> LabProcessors(const TLabHost& host) {
  // Any architecture other than X64 reports 32-bit widths and the x86 architecture code.
  bool x64 = host.hardware.architecture == TLabArchitecture::X64;
  int bits = x64 ? 64 : 32;
  std::vector<TWmiObject> result;
  for (std::size_t i = 0; i < host.processors.size(); ++i) {
    const TLabProcessor& cpu = host.processors[i];
    // DeviceID and SocketDesignation come from the position, so the first processor is CPU0.
    std::string deviceId = "CPU" + std::to_string(i);
    // A clock speed of zero or less reports null for both the current and the maximum speed.
    TWmiValue mhz = cpu.mhz > 0 ? UInt32Value(cpu.mhz) : TWmiValue::Null(TCimType::UInt32);
    TWmiObjectBuilder processor("Win32_Processor");
    // Each processor entry is reported as one core with one logical processor.
    processor.Add("AddressWidth", UInt16Value(bits))
        .Add("Architecture", UInt16Value(x64 ? kArchitectureX64 : kArchitectureX86))
        .Add("Caption", TWmiValue::String(cpu.identifier))
        .Add("CurrentClockSpeed", mhz)
        .Add("DataWidth", UInt16Value(bits))
        .Add("Description", TWmiValue::String(cpu.identifier))
        .Key("DeviceID", TWmiValue::String(deviceId))
        .Add("Manufacturer", TextOrNullIfEmpty(cpu.vendor))
        .Add("MaxClockSpeed", mhz)
        .Add("Name", TextOrNullIfEmpty(cpu.name))
        .Add("NumberOfCores", UInt32Value(1))
        .Add("NumberOfLogicalProcessors", UInt32Value(1))
        .Add("ProcessorId", TWmiValue::Null(TCimType::String))
        .Add("ProcessorType", UInt16Value(kProcessorTypeCentral))
        .Add("SocketDesignation", TWmiValue::String(deviceId))
        .Add("Status", TWmiValue::String("OK"));
    result.push_back(processor.Take());
  }
  return result;
}

std::vector<TWmiObject> LabLogicalDisks(const TLabHost& host) {
  std::vector<TWmiObject> result;
  for (const TLabDisk& item : host.disks) {
    // A drive with no media still appears, but its file system, sizes, label and media type are
    // null. With media, VolumeName keeps an empty label as an empty string, while FileSystem turns
    // empty into null.
    bool medium = item.type != TLabDiskType::NoMedia;
    // Every type other than Fixed reports the removable drive type, and that includes no-media
    // drives.
    int type = item.type == TLabDiskType::Fixed ? kFixed : kRemovable;
    TWmiValue media = TWmiValue::Null(TCimType::UInt32);
    if (item.type == TLabDiskType::Fixed) media = UInt32Value(kMediaFixed);
    if (item.type == TLabDiskType::Removable) media = UInt32Value(kMediaRemovable);
    TWmiObjectBuilder disk("Win32_LogicalDisk");
    disk.Add("Caption", TWmiValue::String(item.letter))
        .Add("Description",
             TWmiValue::String(type == kFixed ? "Local Fixed Disk" : "Removable Disk"))
        .Key("DeviceID", TWmiValue::String(item.letter))
        .Add("DriveType", UInt32Value(type))
        .Add("FileSystem",
             medium ? TextOrNullIfEmpty(item.fileSystem) : TWmiValue::Null(TCimType::String))
        .Add("FreeSpace", medium ? BytesOf(item.freeMB) : TWmiValue::Null(TCimType::UInt64))
        .Add("MediaType", media)
        .Add("Name", TWmiValue::String(item.letter))
        .Add("ProviderName", TWmiValue::Null(TCimType::String))
        .Add("Size", medium ? BytesOf(item.sizeMB) : TWmiValue::Null(TCimType::UInt64))
        .Add("VolumeName",
             medium ? TWmiValue::String(item.label) : TWmiValue::Null(TCimType::String))
        .Add("VolumeSerialNumber", TWmiValue::Null(TCimType::String));
    result.push_back(disk.Take());
  }
  return result;
}

std::vector<TWmiObject> LabServices(const TLabHost& host) {
  std::vector<TWmiObject> result;
  // The extra slot is for the implied cluster service.
  result.reserve(host.services.size() + 1);
  std::vector<const TLabService*> services;
  // The pointers into host.services and into implied stay valid through the loop, because neither
  // changes while services is in use.
  for (const TLabService& item : host.services) services.push_back(&item);
  const std::optional<TLabService> implied = LabImpliedClusterService(host);
  // The implied service, when there is one, comes after the listed services.
  if (implied) services.push_back(&*implied);
  for (const TLabService* listed : services) {
    const TLabService& item = *listed;
    // A service without a display name shows its name in Caption and DisplayName.
    const std::string& display = item.displayName.empty() ? item.name : item.displayName;
    TWmiObjectBuilder service("Win32_Service");
    // Started is true only in the Running state; pending and paused services count as not started.
    service.Add("Caption", TWmiValue::String(display))
        .Add("Description", TextOrNullIfEmpty(item.description))
        .Add("DisplayName", TWmiValue::String(display))
        .Key("Name", TWmiValue::String(item.name))
        .Add("PathName", TextOrNullIfEmpty(item.path))
        .Add("ServiceType", TWmiValue::String("Own Process"))
        .Add("Started", TWmiValue::Boolean(item.state == TLabServiceState::Running))
        .Add("StartMode", TWmiValue::String(StartModeName(item.startMode)))
        .Add("State", TWmiValue::String(StateName(item.state)))
        .Add("Status", TWmiValue::String("OK"));
    result.push_back(service.Take());
  }
  return result;
}

}  // namespace quenlar
