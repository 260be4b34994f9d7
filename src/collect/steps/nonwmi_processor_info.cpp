// The processors of a computer, as its registry describes them.
#include <algorithm>
#include <string>

#include "collect/steps/nonwmi_steps.h"
#include "inventory/machine_info_conversions.h"
#include "platform/registry/registry.h"

namespace quenlar {

namespace {

constexpr const char* kProcessorsKey = "\\Hardware\\Description\\System\\CentralProcessor";

// Raises when a value the entry needs cannot be read.
TCPUInfoRec_QS2 ReadProcessor(TRegistry& registry) {
  TCPUInfoRec_QS2 cpu;
  cpu.MHz = RoundClockSpeed(registry.ReadInteger("~Mhz"));
  cpu.IDString = registry.ReadString("Identifier");
  cpu.VendorID = registry.ReadString("VendorIdentifier");
  cpu.ProcessorNameString = registry.ReadString("ProcessorNameString");
  cpu.FeatureSet = registry.ValueExists("FeatureSet") ? registry.ReadInteger("FeatureSet") : 0;
  return cpu;
}

}  // namespace

TProcessorInfo GetProcessorInfo(const std::string& name) {
  TProcessorInfo info;
  TRegistry registry(TRootKey::LocalMachine);
  if (!registry.RegistryConnect(AddUNCPrefix(name)) || !registry.OpenKeyReadOnly(kProcessorsKey)) {
    return info;
  }
  const std::vector<std::string> subkeys = registry.GetKeyNames();
  info.Count = static_cast<int>(std::min(subkeys.size(), kMaxProcessors));
  std::size_t stored = 0;
  for (const std::string& subkey : subkeys) {
    if (stored >= kMaxStoredProcessors) break;
    if (!registry.OpenKeyReadOnly(std::string(kProcessorsKey) + "\\" + subkey)) continue;
    try {
      info.CPUs[stored] = ReadProcessor(registry);
      ++stored;
    } catch (const ERegistryException&) {
      // A processor key that cannot be read takes no entry.
    }
  }
  return info;
}

}  // namespace quenlar
