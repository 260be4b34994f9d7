// Win32_OperatingSystem, Win32_ComputerSystem, Win32_ComputerSystemProduct and
// Win32_SystemEnclosure of this computer.
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>

#include <chrono>

#include "platform/directory/winnt_container_backend.h"
#include "platform/registry/registry.h"
#include "platform/wmi/chassis_types.h"
#include "platform/wmi/local_cimv2_classes.h"
#include "platform/wmi/local_file_reader.h"
#include "platform/wmi/local_machine_facts.h"
#include "platform/wmi/local_wmi_builder.h"
#include "util/string_utils.h"

namespace quenlar {
namespace {

// Every machine reports these fixed values for OSType, ProductType and DomainRole, whatever its
// distribution.
constexpr std::uint32_t kOsTypeWinNt = 18;
constexpr std::uint32_t kProductTypeServer = 3;
constexpr int kDomainRoleStandaloneServer = 2;

TWmiValue DateTimeOrNull(std::optional<std::int64_t> unixSeconds) {
  // Null both when the time is unknown and when LocalCimDateTime returns empty text.
  if (!unixSeconds) return TWmiValue::Null(TCimType::DateTime);
  std::string text = LocalCimDateTime(*unixSeconds);
  return text.empty() ? TWmiValue::Null(TCimType::DateTime) : TWmiValue::DateTime(text);
}

// When the system was installed: the birth of the root file system, else when the machine
// identity was created.
std::optional<std::int64_t> InstallTime() {
  // statx can succeed without knowing the birth time, so the mask bit and a positive seconds value
  // are both required; otherwise the modification time of /etc/machine-id is used.
  struct statx info {};
  if (::statx(AT_FDCWD, "/", 0, STATX_BTIME, &info) == 0 && (info.stx_mask & STATX_BTIME) != 0 &&
      info.stx_btime.tv_sec > 0) {
    return info.stx_btime.tv_sec;
  }
  struct stat machineId {};
  if (::stat("/etc/machine-id", &machineId) == 0 && machineId.st_mtime > 0)
    return machineId.st_mtime;
  return std::nullopt;
}

std::optional<std::int64_t> BootTime() {
  // 4 << 20 is 4194304, passed as ReadLocalFile's size argument.
  std::optional<std::string> text = ReadLocalFile("/proc/stat", 4 << 20);
  if (!text) return std::nullopt;
  return ParseBootTime(*text);
}

// The registered owner and organisation, where an administrator recorded them in the local
// registry (where Windows keeps them).
std::optional<std::string> RegisteredText(const char* name) {
  // ValueExists is checked before ReadString, so a missing value or key gives nullopt, the same as
  // a registry error.
  try {
    TRegistry registry(TRootKey::LocalMachine);
    if (!registry.OpenKeyReadOnly("SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion"))
      return std::nullopt;
    if (!registry.ValueExists(name)) return std::nullopt;
    return registry.ReadString(name);
  } catch (const ERegistryException&) {
    return std::nullopt;  // a damaged hive must not keep the system facts from being read
  }
}

std::optional<std::string> RootDevice() {
  std::optional<std::string> text = ReadLocalFile("/proc/self/mounts", 4 << 20);
  if (!text) return std::nullopt;
  std::vector<TMountEntry> drives = SelectDriveMounts(ParseMounts(*text));
  // A device is given only when the first selected drive mount is "/"; otherwise the OS Name ends
  // in an empty device.
  if (drives.empty() || drives.front().MountPoint != "/") return std::nullopt;
  return drives.front().Source;
}

std::int64_t NowSeconds() {
  return std::chrono::duration_cast<std::chrono::seconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

std::optional<std::uint64_t> SumKb(const std::optional<std::uint64_t>& a,
                                   const std::optional<std::uint64_t>& b) {
  // Unknown if either part is unknown; otherwise a plain sum, for example 2048 + 1024 = 3072 kB.
  if (!a || !b) return std::nullopt;
  return *a + *b;
}

std::optional<std::uint64_t> Times1024(const std::optional<std::uint64_t>& kb) {
  // Gives nullopt where the product would not fit in 64 bits; otherwise 16384 kB becomes 16777216
  // bytes.
  if (!kb || *kb > UINT64_MAX / 1024) return std::nullopt;
  return *kb * 1024;
}

std::uint32_t ProcessCount() {
  std::uint32_t count = 0;
  std::error_code ec;
  for (std::filesystem::directory_iterator it("/proc", ec), end; !ec && it != end;
       it.increment(ec)) {
    std::string name = it->path().filename().string();
    // Only all-digit names (process ids) are counted, so entries such as "self" or "cpuinfo" are
    // skipped; an iteration error stops the count early.
    if (!name.empty() && name.find_first_not_of("0123456789") == std::string::npos) ++count;
  }
  return count;
}

}  // namespace

std::vector<TWmiObject> LocalOperatingSystems() {
  std::string caption = LocalOsProductName();
  TKernelVersion kernel = ParseKernelRelease(LocalKernelRelease());
  // "Major.Minor.Patch" of the parsed kernel release, for example 6, 1 and 0 give "6.1.0";
  // BuildNumber below reports Patch alone.
  std::string version =
      IntToStr(kernel.Major) + "." + IntToStr(kernel.Minor) + "." + IntToStr(kernel.Patch);
  std::optional<std::string> root = RootDevice();
  std::optional<std::uint64_t> totalKb = LocalMemInfoKb("MemTotal");
  std::optional<std::uint64_t> availableKb = LocalMemInfoKb("MemAvailable");
  // Older kernels lack MemAvailable, so MemFree stands in.
  if (!availableKb) availableKb = LocalMemInfoKb("MemFree");
  std::optional<std::uint64_t> swapKb = LocalMemInfoKb("SwapTotal");
  std::optional<std::uint64_t> swapFreeKb = LocalMemInfoKb("SwapFree");
  // Read once, so LocalDateTime and CurrentTimeZone describe the same instant.
  std::int64_t now = NowSeconds();
  std::optional<std::string> machineId = ReadLocalAttribute("/etc/machine-id");

  TWmiObjectBuilder os("Win32_OperatingSystem");
  // Memory sizes are in kB as meminfo gives them, and the virtual sizes add swap to RAM; the Name
  // key joins caption, "|/|" and root device, so caption "X" with root "/dev/sda1" gives
  // "X|/|/dev/sda1".
  os.Add("BuildNumber", TWmiValue::String(IntToStr(kernel.Patch)))
      .Add("BuildType",
           TWmiValue::String(LocalKernelIsSmp() ? "Multiprocessor Free" : "Uniprocessor Free"))
      .Add("Caption", TWmiValue::String(caption))
      .Add("CSDVersion", TWmiValue::String(""))
      .Add("CSName", TWmiValue::String(LocalHostName()))
      .Add("CurrentTimeZone", TWmiValue::Integer(TCimType::SInt16, LocalUtcOffsetMinutes(now)))
      .Add("Description", TWmiValue::String(""))
      .Add("FreePhysicalMemory", UInt64OrNull(availableKb))
      .Add("FreeVirtualMemory", UInt64OrNull(SumKb(availableKb, swapFreeKb)))
      .Add("InstallDate", DateTimeOrNull(InstallTime()))
      .Add("LastBootUpTime", DateTimeOrNull(BootTime()))
      .Add("LocalDateTime", DateTimeOrNull(now))
      .Add("Manufacturer", TWmiValue::Null(TCimType::String))
      .Key("Name", TWmiValue::String(caption + "|/|" + root.value_or("")))
      .Add("NumberOfProcesses", UInt32Value(ProcessCount()))
      .Add("Organization", TextOrNull(RegisteredText("RegisteredOrganization")))
      .Add("OSArchitecture", TWmiValue::String(IntToStr(LocalOsBits()) + "-bit"))
      .Add("OSType", UInt16Value(kOsTypeWinNt))
      .Add("Primary", TWmiValue::Boolean(true))
      .Add("ProductType", UInt32Value(kProductTypeServer))
      .Add("RegisteredUser", TextOrNull(RegisteredText("RegisteredOwner")))
      .Add("SerialNumber", TextOrNull(machineId))
      .Add("ServicePackMajorVersion", UInt16Value(0))
      .Add("ServicePackMinorVersion", UInt16Value(0))
      .Add("Status", TWmiValue::String("OK"))
      .Add("SystemDirectory", TWmiValue::String("/"))
      .Add("SystemDrive", TWmiValue::String("C:"))
      .Add("TotalVirtualMemorySize", UInt64OrNull(SumKb(totalKb, swapKb)))
      .Add("TotalVisibleMemorySize", UInt64OrNull(totalKb))
      .Add("Version", TWmiValue::String(version))
      .Add("WindowsDirectory", TWmiValue::String("/"));
  return {os.Take()};
}

std::vector<TWmiObject> LocalComputerSystems() {
  std::string name = LocalHostName();
  std::vector<TCpuPackage> packages = LocalCpuPackages();
  int logical = 0;
  // Logical processors are summed over all packages, while NumberOfProcessors counts the packages
  // themselves.
  for (const TCpuPackage& package : packages) logical += package.LogicalProcessors;
  std::optional<std::string> user = LocalConsoleUser();

  TWmiObjectBuilder system("Win32_ComputerSystem");
  // Domain and Workgroup both report kLocalWorkgroup with PartOfDomain false; TotalPhysicalMemory
  // is in bytes via Times1024, unlike the kB sizes of Win32_OperatingSystem.
  system.Add("Caption", TWmiValue::String(name))
      .Add("DNSHostName", TWmiValue::String(name))
      // A computer in no Windows domain reports its workgroup as its domain.
      .Add("Domain", TWmiValue::String(kLocalWorkgroup))
      .Add("DomainRole", UInt16Value(kDomainRoleStandaloneServer))
      .Add("Manufacturer", TextOrNull(LocalDmi("sys_vendor")))
      .Add("Model", TextOrNull(LocalDmi("product_name")))
      .Key("Name", TWmiValue::String(name))
      .Add("NumberOfLogicalProcessors", UInt32Value(logical))
      .Add("NumberOfProcessors", UInt32Value(static_cast<std::int64_t>(packages.size())))
      .Add("PartOfDomain", TWmiValue::Boolean(false))
      .Add("PrimaryOwnerName", TextOrNull(RegisteredText("RegisteredOwner")))
      .Add("Roles", StringArray({"LM_Workstation", "LM_Server", "NT", "Server_NT"}))
      .Add("Status", TWmiValue::String("OK"))
      .Add("SystemType", TWmiValue::String(LocalSystemType()))
      .Add("TotalPhysicalMemory", UInt64OrNull(Times1024(LocalMemInfoKb("MemTotal"))))
      .Add("UserName", TextOrNull(user))
      .Add("Workgroup", TWmiValue::String(kLocalWorkgroup));
  return {system.Take()};
}

std::vector<TWmiObject> LocalComputerSystemProducts() {
  std::optional<std::string> uuid = LocalDmi("product_uuid");
  // The UUID is uppercased; the serial, name and version are passed through as read.
  if (uuid) *uuid = UpperCase(*uuid);
  TWmiObjectBuilder product("Win32_ComputerSystemProduct");
  // IdentifyingNumber, Name and Version together form the key of this object.
  product.Add("Caption", TWmiValue::String("Computer System Product"))
      .Add("Description", TWmiValue::String("Computer System Product"))
      .Key("IdentifyingNumber", TextOrNull(LocalDmi("product_serial")))
      .Key("Name", TextOrNull(LocalDmi("product_name")))
      .Add("UUID", TextOrNull(uuid))
      .Add("Vendor", TextOrNull(LocalDmi("sys_vendor")))
      .Key("Version", TextOrNull(LocalDmi("product_version")));
  return {product.Take()};
}

std::vector<TWmiObject> LocalSystemEnclosures() {
  // Stays kChassisUnknown when chassis_type is missing or unusable.
  std::int64_t chassis = kChassisUnknown;
  if (std::optional<std::string> text = LocalDmi("chassis_type")) {
    std::int64_t value = 0;
    // Only 1 to 65535 fits the UInt16 array element, so "0", negative, non-numeric or larger text
    // keeps the unknown value.
    if (TryStrToInt64(*text, value) && value > 0 && value <= 0xFFFF) chassis = value;
  }
  TWmiObjectBuilder enclosure("Win32_SystemEnclosure");
  // ChassisTypes always holds exactly one element.
  enclosure.Add("Caption", TWmiValue::String("System Enclosure"))
      .Add("ChassisTypes", TWmiValue::Array(TCimType::UInt16, {UInt16Value(chassis)}))
      .Add("Manufacturer", TextOrNull(LocalDmi("chassis_vendor")))
      .Add("Name", TWmiValue::String("System Enclosure"))
      .Add("SerialNumber", TextOrNull(LocalDmi("chassis_serial")))
      .Add("SMBIOSAssetTag", TextOrNull(LocalDmi("chassis_asset_tag")))
      .Key("Tag", TWmiValue::String("System Enclosure 0"));
  return {enclosure.Take()};
}

}  // namespace quenlar
