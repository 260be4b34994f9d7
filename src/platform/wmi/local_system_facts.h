#pragma once
// Pure parsers of the texts the local WMI classes are built from (/etc/os-release,
// /proc/cpuinfo, /proc/meminfo, /proc/mounts, /proc/net/route, /proc/stat, utmp records), so
// each can be checked against fixed texts. None of them raises: malformed input gives fewer or
// emptier results.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quenlar {

// /etc/os-release: KEY=value lines, values optionally quoted with shell escapes.
struct TOsRelease {
  std::string PrettyName;
  std::string Name;
  std::string Version;
  std::string VersionId;
  std::string Id;
};
TOsRelease ParseOsRelease(std::string_view text);
// The name texts that would name Windows use: PRETTY_NAME, else NAME and VERSION, else "Linux".
std::string OsProductName(const TOsRelease& release);

// The kernel release ("6.1.0-18-amd64") as the version numbers "6.1.0"; a missing part is 0.
struct TKernelVersion {
  int Major = 0;
  int Minor = 0;
  int Patch = 0;
};
TKernelVersion ParseKernelRelease(std::string_view release);

// One "processor" block of /proc/cpuinfo; -1 for a number that is absent.
struct TCpuInfoEntry {
  int Processor = -1;
  std::string VendorId;
  std::string ModelName;
  int Family = -1;
  int Model = -1;
  int Stepping = -1;
  double Mhz = 0;
  int PhysicalId = -1;
  int CoreId = -1;
  int CpuCores = -1;
};
std::vector<TCpuInfoEntry> ParseCpuInfo(std::string_view text);

// A processor package (socket) as Windows counts processors: one per physical id.
struct TCpuPackage {
  int PhysicalId = 0;
  TCpuInfoEntry First;  // the package's first logical processor
  int Cores = 0;
  int LogicalProcessors = 0;
  std::vector<int> Processors;  // the logical processor numbers
};
// In order of physical id; entries without a physical id form one package.
std::vector<TCpuPackage> GroupCpuPackages(const std::vector<TCpuInfoEntry>& entries);
// "Intel64 Family 6 Model 85 Stepping 4" as Windows describes a processor of this vendor and
// machine architecture ("x86_64", "i686", …).
std::string ProcessorDescription(const TCpuInfoEntry& entry, std::string_view machine);

// A "Key:   1234 kB" value of /proc/meminfo, in kB.
std::optional<std::uint64_t> MemInfoKb(std::string_view text, std::string_view key);

// /proc/mounts (or /proc/self/mounts); octal escapes (\040) are decoded.
struct TMountEntry {
  std::string Source;
  std::string MountPoint;
  std::string FsType;
  std::string Options;
};
std::vector<TMountEntry> ParseMounts(std::string_view text);
// A file system that holds no files of its own (proc, sysfs, tmpfs, cgroup, …).
bool IsPseudoFileSystem(std::string_view fsType);
bool IsNetworkFileSystem(std::string_view fsType);
// The mounts that become drives, root first and then in mount order: pseudo file systems are
// left out (except the root file system, whatever it is), a mount point hidden by a later mount
// and a second mount of the same device appear once.
std::vector<TMountEntry> SelectDriveMounts(const std::vector<TMountEntry>& mounts);
// The drive letter of the n-th drive ("C:" for 0); nothing beyond "Z:".
std::optional<std::string> DriveLetter(std::size_t index);

// /proc/net/route. Addresses are as the kernel prints them: the in-memory form of the network
// byte order address.
struct TRouteEntry {
  std::string Interface;
  std::uint32_t Destination = 0;
  std::uint32_t Gateway = 0;
  std::uint32_t Mask = 0;
  unsigned Flags = 0;
  int Metric = 0;
};
std::vector<TRouteEntry> ParseRoutes(std::string_view text);
std::string Ipv4Text(std::uint32_t networkOrder);
// The default gateways of an interface, lowest metric first (as address texts), and their
// metrics.
struct TGateway {
  std::string Address;
  int Metric = 0;
};
std::vector<TGateway> DefaultGateways(const std::vector<TRouteEntry>& routes,
                                      std::string_view interfaceName);

// "btime" of /proc/stat: the boot time in seconds since 1970.
std::optional<std::int64_t> ParseBootTime(std::string_view statText);

// The logins of a utmp file (USER_PROCESS records).
struct TUtmpLogin {
  std::string User;
  std::string Line;
  std::string Host;
  std::int32_t Pid = 0;
};
std::vector<TUtmpLogin> ParseUtmp(std::string_view bytes);
// A login at the machine itself: a virtual console, the console or a local display, not a
// pseudo terminal or a remote host.
bool IsConsoleLogin(const TUtmpLogin& login);

// /etc/resolv.conf: the DNS domain ("domain", else the first "search" entry) and the servers.
struct TResolverConfig {
  std::string Domain;
  std::vector<std::string> Servers;
};
TResolverConfig ParseResolvConf(std::string_view text);

// A CIM date-time text "yyyymmddHHMMSS.mmmmmm+UUU" of a moment given as seconds since 1970 in a
// zone `offsetMinutes` east of UTC.
std::string CimDateTime(std::int64_t unixSeconds, int microseconds, int offsetMinutes);
// The same in this computer's local time zone.
std::string LocalCimDateTime(std::int64_t unixSeconds, int microseconds = 0);
// The local time zone's offset from UTC in minutes at that moment.
int LocalUtcOffsetMinutes(std::int64_t unixSeconds);

}  // namespace quenlar
