// Operating system, hardware and cluster keys of a lab host's machine hive.
#include <algorithm>
#include <chrono>
#include <cstdlib>

#include "lab/lab_registry_derive.h"
#include "lab/lab_registry_values.h"
#include "platform/registry/key_path.h"

namespace quenlar {

namespace {

// Creates any missing keys along path under root and returns the last one.
THiveKey& Key(THiveKey& root, std::string_view path) {
  return root.Create(SplitKeyPath(path));
}

// Windows leaves a value out rather than keep it empty.
void SetText(THiveKey& key, std::string_view name, const std::string& text) {
  if (!text.empty()) key.SetValue(name, LabRegString(text));
}

// The lab keeps no time zone, so its local times count as UTC.
std::uint32_t UnixSeconds(const TLabDateTime& time) {
  using namespace std::chrono;
  // Counts whole days since 1970-01-01 from the date fields, then adds the time of day. For
  // example, 1970-01-02 01:00:00 gives 86400 + 3600 = 90000.
  const sys_days days{year{time.year} / month{static_cast<unsigned>(time.month)} /
                      day{static_cast<unsigned>(time.day)}};
  const auto seconds = days.time_since_epoch() + hours{time.hour} + minutes{time.minute} +
                       std::chrono::seconds{time.second};
  const long long count = duration_cast<std::chrono::seconds>(seconds).count();
  // Dates before 1970 give 0 rather than wrapping.
  return count < 0 ? 0u : static_cast<std::uint32_t>(count);
}

// "major.minor" of the version fact ("5.1.2600"), else of the server information.
std::string MajorMinor(const TLabHost& host) {
  const std::string& version = host.os.version;
  const std::size_t first = version.find('.');
  if (first != std::string::npos) {
    // For "5.1.2600" the second dot is at 3, giving "5.1". For "6.1" there is no second dot, and
    // npos keeps the whole string.
    const std::size_t second = version.find('.', first + 1);
    return version.substr(0, second);
  }
  // A version with no dot at all, empty included, falls back to the server's major and minor
  // numbers. For example, 10 and 0 give "10.0".
  return std::to_string(host.server.versionMajor) + "." + std::to_string(host.server.versionMinor);
}

void DeriveCurrentVersion(const TLabHost& host, THiveKey& machine) {
  THiveKey& key = Key(machine, "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion");
  SetText(key, "ProductName", host.os.caption);
  // CurrentVersion is always written, since MajorMinor never returns an empty string.
  key.SetValue("CurrentVersion", LabRegString(MajorMinor(host)));
  SetText(key, "CurrentBuildNumber", host.os.buildNumber);
  SetText(key, "CurrentBuild", host.os.buildNumber);
  SetText(key, "CurrentType", host.os.buildType);
  SetText(key, "CSDVersion", host.os.servicePack);
  SetText(key, "SystemRoot", host.os.systemRoot);
  SetText(key, "ProductId", host.os.productId);
  SetText(key, "RegisteredOwner", host.os.registeredOwner);
  SetText(key, "RegisteredOrganization", host.os.registeredOrganization);
  if (host.os.installDate.IsSet()) {
    // InstallDate is a DWORD of seconds since 1970, written only when the date is set.
    key.SetValue("InstallDate", LabRegDword(UnixSeconds(host.os.installDate)));
  }
}

void DeriveComputerName(const TLabHost& host, THiveKey& machine) {
  const std::string base = "SYSTEM\\CurrentControlSet\\Control\\ComputerName\\";
  // Both the stored and the active name get the host's name, so the two never differ.
  for (const char* name : {"ComputerName", "ActiveComputerName"}) {
    Key(machine, base + name).SetValue("ComputerName", LabRegString(host.name));
  }
}

void DeriveEnvironment(const TLabHost& host, THiveKey& machine) {
  THiveKey& key = Key(machine, "SYSTEM\\CurrentControlSet\\Control\\Session Manager\\Environment");
  key.SetValue("OS", LabRegString("Windows_NT"));
  const bool x64 = host.hardware.architecture == TLabArchitecture::X64;
  key.SetValue("PROCESSOR_ARCHITECTURE", LabRegString(x64 ? "AMD64" : "x86"));
  if (!host.processors.empty()) {
    // Counts the processor entries, so a two-entry list gives "2". With no entries, neither this
    // nor the identifier is written.
    key.SetValue("NUMBER_OF_PROCESSORS", LabRegString(std::to_string(host.processors.size())));
    const TLabProcessor& first = host.processors.front();
    SetText(key, "PROCESSOR_IDENTIFIER",
            first.vendor.empty() ? first.identifier : first.identifier + ", " + first.vendor);
  }
  key.SetValue("windir", LabRegExpandString("%SystemRoot%"));
}

void DeriveProcessors(const TLabHost& host, THiveKey& machine) {
  THiveKey& list = Key(machine, "HARDWARE\\DESCRIPTION\\System\\CentralProcessor");
  for (std::size_t i = 0; i < host.processors.size(); ++i) {
    const TLabProcessor& processor = host.processors[i];
    // Subkeys are numbered 0, 1, ... in the order of host.processors.
    THiveKey& key = list.AddChild(std::to_string(i));
    key.SetValue("~MHz", LabRegDword(static_cast<std::uint32_t>(processor.mhz)));
    SetText(key, "Identifier", processor.identifier);
    SetText(key, "VendorIdentifier", processor.vendor);
    SetText(key, "ProcessorNameString", processor.name);
    key.SetValue("FeatureSet", LabRegDword(processor.featureSet));
  }
}

// Appends word as four bytes, least significant first.
void AppendWord(std::vector<std::uint8_t>& bytes, std::uint32_t word) {
  for (int shift = 0; shift < 32; shift += 8)
    bytes.push_back(static_cast<std::uint8_t>(word >> shift));
}

// The physical memory resource list as Windows lays it out: below 640 KB and from 1 MB up to
// 3 GB in memory descriptors (type 3), the rest above 4 GB in large-memory descriptors (type 7,
// length in units of 256 bytes), so that even the largest host's list stays a few dozen bytes
// (readers take at most 1024).
TRegValue PhysicalMemoryList(std::uint64_t memoryMB) {
  constexpr std::uint64_t kMB = 1024 * 1024;
  constexpr std::uint32_t kMemory = 0x103;  // type 3, shared disposition 1, no flags
  constexpr std::uint32_t kLargeMemory40 =
      0x2000107;  // type 7, shared, CM_RESOURCE_MEMORY_LARGE_40
  constexpr std::uint64_t kLargeChunk = std::uint64_t{1} << 39;  // 512 GB: fits 32 bits / 256
  struct TRange {
    std::uint32_t kind;
    std::uint64_t start, length;
  };
  // The first range runs from 0x1000 to below 640 KB (0x1000 + 0x9E000 = 0xA0000) and is present
  // whatever the size.
  std::vector<TRange> ranges{{kMemory, 0x1000, 0x9E000}};
  const std::uint64_t total = memoryMB * kMB;
  // Example with 8192 MB: low is 3 GB, giving the range 1 MB to 3 GB. The remaining 5 GB start at
  // 4 GB as one large descriptor, since 5 GB is under 512 GB.
  const std::uint64_t low = std::min<std::uint64_t>(total, 3072 * kMB);
  // With 1 MB or less, only the first range is kept.
  if (low > kMB) ranges.push_back({kMemory, kMB, low - kMB});
  // Memory above 3 GB is split into contiguous chunks of at most 512 GB each, starting at 4 GB.
  // left is never negative, since low is at most total.
  for (std::uint64_t start = 4096 * kMB, left = total - low; left > 0;) {
    const std::uint64_t length = std::min<std::uint64_t>(left, kLargeChunk);
    ranges.push_back({kLargeMemory40, start, length});
    start += length;
    left -= length;
  }
  std::vector<std::uint8_t> bytes;
  AppendWord(bytes, 1);  // one full descriptor
  AppendWord(bytes, 0);  // interface type: internal
  AppendWord(bytes, 0);  // bus number
  AppendWord(bytes, 1);  // version 1, revision 0
  AppendWord(bytes, static_cast<std::uint32_t>(ranges.size()));
  for (const TRange& range : ranges) {
    AppendWord(bytes, range.kind);
    AppendWord(bytes, static_cast<std::uint32_t>(range.start));
    AppendWord(bytes, static_cast<std::uint32_t>(range.start >> 32));
    // Large descriptors store length / 256, so 5 GB becomes 0x1400000; 512 GB becomes 2^31, which
    // still fits in 32 bits.
    AppendWord(bytes, static_cast<std::uint32_t>(range.kind == kMemory ? range.length
                                                                       : range.length >> 8));
  }
  TRegValue value = LabRegBinary(std::move(bytes));
  // The bytes stay as built; only the type changes to a resource list.
  value.type = TRegDataType::ResourceList;
  return value;
}

void DeriveHardware(const TLabHost& host, THiveKey& machine) {
  // A host with no memory figure gets no Physical Memory key.
  if (host.hardware.memoryMB > 0) {
    Key(machine, "HARDWARE\\RESOURCEMAP\\System Resources\\Physical Memory")
        .SetValue(".Translated", PhysicalMemoryList(host.hardware.memoryMB));
  }
  // Windows keeps the SMBIOS system names in the registry from Vista on.
  if (host.server.platformId >= 500 && std::atoi(MajorMinor(host).c_str()) >= 6) {
    THiveKey& bios = Key(machine, "HARDWARE\\DESCRIPTION\\System\\BIOS");
    SetText(bios, "SystemManufacturer", host.hardware.manufacturer);
    SetText(bios, "SystemProductName", host.hardware.model);
  }
}

void DeriveCluster(const TLabHost& host, THiveKey& machine) {
  // Hosts that are not cluster members get no Cluster key at all.
  if (!host.cluster.member) return;
  THiveKey& cluster = Key(machine, "Cluster");
  SetText(cluster, "ClusterName", host.cluster.name);
  THiveKey& nodes = cluster.AddChild("Nodes");
  // Windows numbers cluster nodes from 1.
  for (std::size_t i = 0; i < host.cluster.nodes.size(); ++i) {
    // Node names are written in list order, so nodes[0] becomes subkey "1".
    nodes.AddChild(std::to_string(i + 1)).SetValue("NodeName", LabRegString(host.cluster.nodes[i]));
  }
}

}  // namespace

// The steps write separate keys under machine, so their order does not change the result.
void DeriveSystemKeys(const TLabHost& host, THiveKey& machine) {
  DeriveCurrentVersion(host, machine);
  DeriveComputerName(host, machine);
  DeriveEnvironment(host, machine);
  DeriveProcessors(host, machine);
  DeriveHardware(host, machine);
  DeriveCluster(host, machine);
}

}  // namespace quenlar
