// The memory figures of a computer: physical memory from its resource map, the rest from the
// hardware monitor's key, which a separate agent keeps up to date on the computer.
#include <cstdint>
#include <string>
#include <vector>

#include "collect/steps/nonwmi_steps.h"
#include "inventory/machine_info_conversions.h"
#include "platform/registry/registry.h"

namespace quenlar {

namespace {

constexpr const char* kMonitorKey = "SOFTWARE\\Zorvak Software\\Glintrock\\HWMon\\Mem";
constexpr const char* kPhysicalMemoryKey =
    "HARDWARE\\RESOURCEMAP\\System Resources\\Physical Memory";
constexpr std::size_t kResourceListBufferSize = 1024;
// A memory descriptor: type 3 (memory), share disposition 1, no flags.
constexpr std::uint32_t kMemoryDescriptor = 0x103;

std::int32_t ReadMonitorValue(TRegistry& registry, const char* name) {
  try {
    return registry.ReadInteger(name);
  } catch (const ERegistryException&) {
    return 0;
  }
}

// The monitor keeps byte counts in DWORDs.
std::int32_t ByteCountToMB(std::int32_t bytes) {
  return static_cast<std::int32_t>(BytesToMB(static_cast<std::uint32_t>(bytes)));
}

}  // namespace

std::uint32_t HighestMemoryEnd(const std::vector<std::uint8_t>& resourceList) {
  const std::size_t count = resourceList.size() / 4;
  // Words past the data read are the zeroed rest of the read buffer.
  auto word = [&](std::size_t i) -> std::uint32_t {
    if (i >= count) return 0;
    const std::uint8_t* bytes = resourceList.data() + 4 * i;
    return bytes[0] | bytes[1] << 8 | bytes[2] << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
  };
  std::uint32_t highest = 0;
  for (std::size_t i = 0; i + 3 <= count; ++i) {
    if (word(i) != kMemoryDescriptor) continue;
    // The low half of the start plus the length: 32-bit arithmetic, as the map is read.
    const std::uint32_t end = word(i + 1) + word(i + 3);
    if (end > highest) highest = end;
  }
  return highest;
}

TMemoryInfo ReadMonitorMemory(const std::string& name) {
  TMemoryInfo memory;
  TRegistry registry(TRootKey::LocalMachine);
  if (!registry.RegistryConnect(AddUNCPrefix(name))) return memory;
  if (!registry.OpenKeyReadOnly(kMonitorKey)) return memory;
  memory.TotalPhysical = ReadMonitorValue(registry, "PM");
  memory.AvailPhysical = ReadMonitorValue(registry, "PMA");
  memory.TotalPageFile = ReadMonitorValue(registry, "PF");
  memory.AvailPageFile = ReadMonitorValue(registry, "PFA");
  memory.TotalVirtual = ReadMonitorValue(registry, "VM");
  memory.AvailVirtual = ReadMonitorValue(registry, "VMA");
  memory.MemoryLoad = ReadMonitorValue(registry, "ML");
  return memory;
}

std::int32_t GetPhysicalMemoryMB(const std::string& name) {
  TRegistry registry(TRootKey::LocalMachine);
  if (!registry.RegistryConnect(AddUNCPrefix(name))) {
    throw Exception("Cannot connect to thr registry of computer \"" + name + "\"");
  }
  std::vector<std::uint8_t> resourceList;
  if (registry.OpenKeyReadOnly(kPhysicalMemoryKey) && registry.ValueExists(".Translated")) {
    // The list is read into a buffer of fixed size: a longer one is a read error.
    if (registry.GetDataSize(".Translated") > static_cast<long>(kResourceListBufferSize)) {
      throw ERegistryException("Invalid data type for '.Translated'");
    }
    resourceList = registry.ReadBinaryData(".Translated");
  }
  return static_cast<std::int32_t>(BytesToMB(HighestMemoryEnd(resourceList)));
}

TMemoryInfo GetMemoryInfo(const std::string& name) {
  TMemoryInfo memory = ReadMonitorMemory(name);
  memory.TotalPhysical = GetPhysicalMemoryMB(name);
  memory.AvailPhysical = memory.TotalPhysical;
  memory.TotalPageFile = ByteCountToMB(memory.TotalPageFile);
  memory.AvailPageFile = ByteCountToMB(memory.AvailPageFile);
  memory.TotalVirtual = ByteCountToMB(memory.TotalVirtual);
  memory.AvailVirtual = ByteCountToMB(memory.AvailVirtual);
  return memory;
}

}  // namespace quenlar
