// Win32_Processor of this computer: one instance per processor package (socket), as Windows
// counts processors.
#include <cmath>
#include <cstdio>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

#include "platform/wmi/local_cimv2_classes.h"
#include "platform/wmi/local_file_reader.h"
#include "platform/wmi/local_machine_facts.h"
#include "platform/wmi/local_wmi_builder.h"
#include "util/string_utils.h"

namespace quenlar {
namespace {

// Written as ProcessorType for every instance.
constexpr int kProcessorTypeCentral = 3;

// A cpufreq value (kHz) of a logical processor, in MHz.
std::optional<std::int64_t> CpuFreqMhz(int processor, const char* attribute) {
  // A negative processor number is never looked up.
  if (processor < 0) return std::nullopt;
  std::optional<std::string> text = ReadLocalAttribute(
      "/sys/devices/system/cpu/cpu" + IntToStr(processor) + "/cpufreq/" + attribute);
  std::int64_t khz = 0;
  // Values outside 1 to 1e9 kHz are rejected. Rounding is half up, so 2400499 kHz gives 2400 MHz
  // and 2400500 gives 2401.
  if (!text || !TryStrToInt64(*text, khz) || khz <= 0 || khz > 1'000'000'000) return std::nullopt;
  return (khz + 500) / 1000;
}

// The CPUID signature and feature flags as Windows shows them ("BFEBFBFF000906EA").
std::optional<std::string> ProcessorId() {
#if defined(__x86_64__) || defined(__i386__)
  unsigned eax = 0;
  unsigned ebx = 0;
  unsigned ecx = 0;
  unsigned edx = 0;
  // Zero means CPUID leaf 1 is unavailable.
  if (__get_cpuid(1, &eax, &ebx, &ecx, &edx) == 0) return std::nullopt;
  char text[17];
  // EDX (the feature flags) comes before EAX (the signature), as sixteen hex digits; the 17-byte
  // buffer holds them and the terminator.
  std::snprintf(text, sizeof text, "%08X%08X", edx, eax);
  return std::string(text);
#else
  return std::nullopt;
#endif
}

// Turns an empty cpuinfo field into nothing, so TextOrNull writes a null.
std::optional<std::string> NonEmpty(const std::string& text) {
  if (text.empty()) return std::nullopt;
  return text;
}

}  // namespace

std::vector<TWmiObject> LocalProcessors() {
  // The machine facts and the CPUID text are read once and shared by every package.
  std::string machine = LocalMachineType();
  int architecture = LocalProcessorArchitecture();
  int bits = LocalOsBits();
  std::optional<std::string> processorId = ProcessorId();
  std::vector<TWmiObject> result;
  for (const TCpuPackage& package : LocalCpuPackages()) {
    // Each package is described by its first logical processor's cpuinfo entry.
    const TCpuInfoEntry& cpu = package.First;
    // The cpuinfo MHz is rounded to the nearest integer, e.g. 2893.6 gives 2894.
    std::int64_t reported = std::llround(cpu.Mhz);
    // Windows reports the rated speed: the base frequency where the driver knows it, not the
    // short-term boost maximum.
    std::optional<std::int64_t> maxMhz = CpuFreqMhz(cpu.Processor, "base_frequency");
    if (!maxMhz) maxMhz = CpuFreqMhz(cpu.Processor, "cpuinfo_max_freq");
    std::optional<std::int64_t> currentMhz = CpuFreqMhz(cpu.Processor, "scaling_cur_freq");
    // The current speed comes from scaling_cur_freq, or else from the cpuinfo value when it is
    // positive.
    if (!currentMhz && reported > 0) currentMhz = reported;
    // The max speed falls back from base_frequency to cpuinfo_max_freq to the current speed; when
    // none of them is known, both speeds are null.
    if (!maxMhz) maxMhz = currentMhz;
    std::string description = ProcessorDescription(cpu, machine);
    // Windows numbers the sockets it found from 0, whatever the firmware called them.
    std::string deviceId = "CPU" + IntToStr(static_cast<std::int64_t>(result.size()));
    TWmiObjectBuilder processor("Win32_Processor");
    // AddressWidth and DataWidth both report the OS bit width, 64 or 32.
    processor.Add("AddressWidth", UInt16Value(bits))
        .Add("Architecture", UInt16Value(architecture))
        .Add("Caption", TWmiValue::String(description))
        .Add("CurrentClockSpeed",
             currentMhz ? UInt32Value(*currentMhz) : TWmiValue::Null(TCimType::UInt32))
        .Add("DataWidth", UInt16Value(bits))
        .Add("Description", TWmiValue::String(description))
        .Key("DeviceID", TWmiValue::String(deviceId))
        .Add("Manufacturer", TextOrNull(NonEmpty(cpu.VendorId)))
        .Add("MaxClockSpeed", maxMhz ? UInt32Value(*maxMhz) : TWmiValue::Null(TCimType::UInt32))
        .Add("Name", TextOrNull(NonEmpty(cpu.ModelName)))
        .Add("NumberOfCores", UInt32Value(package.Cores))
        .Add("NumberOfLogicalProcessors", UInt32Value(package.LogicalProcessors))
        .Add("ProcessorId", TextOrNull(processorId))
        .Add("ProcessorType", UInt16Value(kProcessorTypeCentral))
        .Add("SocketDesignation", TWmiValue::String(deviceId))
        .Add("Status", TWmiValue::String("OK"));
    result.push_back(processor.Take());
  }
  return result;
}

}  // namespace quenlar
