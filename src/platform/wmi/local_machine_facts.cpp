/*
 * Gathers facts about this computer at each call from uname, os-release, /proc and /sys, passing
 * the raw text to parse functions such as ParseMounts, ParseCpuInfo and ParseUtmp. An unreadable
 * file is treated as empty text, so callers get an empty list or a default rather than an error.
 * LocalProcessorArchitecture classifies uname's machine string, and LocalSystemType turns that
 * number into text.
 */
#include "platform/wmi/local_machine_facts.h"

#include <paths.h>
#include <sys/utsname.h>

#include <filesystem>

#include "platform/system/computer_name.h"
#include "platform/wmi/local_file_reader.h"
#include "util/string_utils.h"

namespace quenlar {
namespace {

utsname Uname() {
  utsname names{};
  // On failure every field is an empty string, so LocalMachineType returns "" and LocalOsBits
  // falls to 32.
  if (::uname(&names) != 0) names = utsname{};
  return names;
}

}  // namespace

std::string LocalHostName() {
  return GetLocalComputerName().value_or("localhost");
}

std::string LocalMachineType() {
  return Uname().machine;
}

std::string LocalKernelRelease() {
  return Uname().release;
}

bool LocalKernelIsSmp() {
  std::string version = Uname().version;
  return version.find("SMP") != std::string::npos;
}

int LocalOsBits() {
  std::string machine = LocalMachineType();
  // This is a prefix match, so "ppc64le" counts as 64; any other machine string, such as "i686" or
  // "armv7l", gives 32.
  for (const char* bits64 : {"x86_64", "aarch64", "ia64", "ppc64", "s390x", "riscv64", "mips64",
                             "loongarch64", "sparc64", "alpha"}) {
    if (machine.starts_with(bits64)) return 64;
  }
  return 32;
}

std::string LocalOsProductName() {
  std::optional<std::string> text = ReadLocalFile("/etc/os-release");
  if (!text) text = ReadLocalFile("/usr/lib/os-release");
  return OsProductName(ParseOsRelease(text.value_or("")));
}

std::vector<TMountEntry> LocalDriveMounts() {
  std::optional<std::string> text = ReadLocalFile("/proc/self/mounts", 4 << 20);
  if (!text) text = ReadLocalFile("/proc/mounts", 4 << 20);
  return SelectDriveMounts(ParseMounts(text.value_or("")));
}

std::vector<TCpuInfoEntry> LocalCpuEntries() {
  return ParseCpuInfo(ReadLocalFile("/proc/cpuinfo", 16 << 20).value_or(""));
}

std::vector<TCpuPackage> LocalCpuPackages() {
  return GroupCpuPackages(LocalCpuEntries());
}

std::optional<std::uint64_t> LocalMemInfoKb(const std::string& key) {
  std::optional<std::string> text = ReadLocalFile("/proc/meminfo");
  if (!text) return std::nullopt;
  return MemInfoKb(*text, key);
}

std::optional<std::string> LocalDmi(const std::string& name) {
  std::optional<std::string> value = ReadLocalAttribute("/sys/class/dmi/id/" + name);
  if (!value) return std::nullopt;
  // A value that matches one of these firmware fillers by SameText is treated as absent.
  for (const char* placeholder : {"To be filled by O.E.M.", "Default string", "Not Specified",
                                  "System Product Name", "System manufacturer", "None"}) {
    if (SameText(*value, placeholder)) return std::nullopt;
  }
  return value;
}

std::optional<std::string> LocalConsoleUser() {
  std::optional<std::string> bytes = ReadLocalFile(_PATH_UTMP, 4 << 20);
  if (!bytes) bytes = ReadLocalFile("/run/utmp", 4 << 20);
  if (!bytes) return std::nullopt;
  for (const TUtmpLogin& login : ParseUtmp(*bytes)) {
    if (!IsConsoleLogin(login) || login.Pid <= 0) continue;
    // A session that ended without its logout record leaves a stale entry behind.
    std::error_code ec;
    // The /proc/<pid> directory is the liveness test; a filesystem error counts as a dead session
    // and moves on to the next utmp entry.
    if (!std::filesystem::exists("/proc/" + std::to_string(login.Pid), ec)) continue;
    return LocalHostName() + "\\" + login.User;
  }
  return std::nullopt;
}

int LocalProcessorArchitecture() {
  std::string machine = LocalMachineType();
  if (machine == "x86_64") return 9;
  if (machine == "ia64") return 6;
  if (machine == "aarch64") return 12;
  if (machine.starts_with("arm")) return 5;
  if (machine.starts_with("ppc") || machine.starts_with("powerpc")) return 3;
  if (machine.starts_with("mips")) return 1;
  if (machine == "alpha") return 2;
  // Anything unmatched, e.g. "i686" or "riscv64", gives 0.
  return 0;
}

std::string LocalSystemType() {
  switch (LocalProcessorArchitecture()) {
    case 9:
      return "x64-based PC";
    case 6:
      return "Itanium (TM) -based System";
    case 12:
      return "ARM64-based PC";
    case 5:
      return "ARM-based PC";
    // Every other number, including 0, 1, 2 and 3, falls to this text.
    default:
      return "X86-based PC";
  }
}

}  // namespace quenlar
