#pragma once
// The facts several local classes share, read from this computer each time they are asked for
// (nothing is cached: memory, mounts and logins change while the server runs).
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/wmi/local_system_facts.h"

namespace quenlar {

std::string LocalHostName();     // without a DNS domain; "localhost" when the name is unknown
std::string LocalMachineType();  // uname's machine: "x86_64", "aarch64", …
std::string LocalKernelRelease();
bool LocalKernelIsSmp();
int LocalOsBits();  // 64 or 32
std::string LocalOsProductName();
std::vector<TCpuPackage> LocalCpuPackages();
std::vector<TCpuInfoEntry> LocalCpuEntries();
// The mounts that become drives, in drive-letter order (C: first).
std::vector<TMountEntry> LocalDriveMounts();
std::optional<std::uint64_t> LocalMemInfoKb(const std::string& key);
// A DMI attribute of /sys/class/dmi/id ("sys_vendor", …); nothing when unreadable or a
// placeholder a firmware left ("To be filled by O.E.M.", "Default string").
std::optional<std::string> LocalDmi(const std::string& name);
// The user logged on at the machine itself (console, virtual terminal, local display), first
// in utmp order, whose session is still alive.
std::optional<std::string> LocalConsoleUser();
// The Windows architecture numbers: Win32_Processor.Architecture and the system type text.
int LocalProcessorArchitecture();
std::string LocalSystemType();

}  // namespace quenlar
