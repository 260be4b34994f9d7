// Win32_OperatingSystem, Win32_ComputerSystem, Win32_ComputerSystemProduct and
// Win32_SystemEnclosure of a lab host.
#include <cstdio>
#include <limits>
#include <optional>

#include "lab/lab_wmi_classes.h"
#include "platform/netapi/server_values.h"
#include "platform/wmi/chassis_types.h"
#include "platform/wmi/local_wmi_builder.h"
#include "util/string_utils.h"

namespace quenlar {
namespace {

// One server-type bit and the role name that Win32_ComputerSystem.Roles reports for it.
struct TRoleBit {
  std::uint32_t bit;
  const char* name;
};

// LabRoleNames walks this table in order, so Roles lists its names in this order, not in bit
// order.
constexpr TRoleBit kRoles[] = {
    {server_type::kWorkstation, "LM_Workstation"},
    {server_type::kServer, "LM_Server"},
    {server_type::kSqlServer, "SQLServer"},
    {server_type::kDomainController, "Primary_Domain_Controller"},
    {server_type::kBackupDomainController, "Backup_Domain_Controller"},
    {server_type::kTimeSource, "Timesource"},
    {server_type::kPrintServer, "Print"},
    {server_type::kDialInServer, "DialIn"},
    {server_type::kNt, "NT"},
    {server_type::kServerNt, "Server_NT"},
    {server_type::kPotentialBrowser, "Potential_Browser"},
    {server_type::kBackupBrowser, "Backup_Browser"},
    {server_type::kMasterBrowser, "Master_Browser"},
};

// Empty facts are properties Windows leaves null.
TWmiValue TextOrNullIfEmpty(const std::string& text) {
  return text.empty() ? TWmiValue::Null(TCimType::String) : TWmiValue::String(text);
}

// LabCimDateTime gives empty text for an unset or out-of-range time, which becomes a typed
// DateTime null here.
TWmiValue DateTimeOrNull(const TLabDateTime& when) {
  std::string text = LabCimDateTime(when);
  return text.empty() ? TWmiValue::Null(TCimType::DateTime) : TWmiValue::DateTime(text);
}

bool IsServer(std::uint32_t type) {
  return (type & server_type::kServerOs) != 0;
}

bool IsController(std::uint32_t type) {
  return (type & server_type::kAnyDomainController) != 0;
}

// Win32_OperatingSystem.OSType from the platform of the server information.
int OsType(const TLabServerInfo& server) {
  switch (server.platformId) {
    case kPlatformDos:
      return 14;  // MS-DOS
    case kPlatformOS2:
      return server.versionMinor == 0 ? 16 : 17;  // Windows 95, Windows 98 and later
    case kPlatformNT:
      return 18;  // Windows NT
    default:
      return 1;  // other
  }
}

// A version given in the OS facts wins. Otherwise it is built from the server's major and minor
// numbers and the build, with "0" for a missing build: major 5, minor 1 and no build give "5.1.0".
std::string OsVersion(const TLabHost& host) {
  if (!host.os.version.empty()) return host.os.version;
  return IntToStr(host.server.versionMajor) + "." + IntToStr(host.server.versionMinor) + "." +
         (host.os.buildNumber.empty() ? "0" : host.os.buildNumber);
}

// "Service Pack 3" → 3; 0 when the text carries no number.
int ServicePackMajor(const std::string& servicePack) {
  // Only the first run of digits counts, and at most four digits are read, so "SP12a" gives 12 and
  // "Service Pack 123456" gives 1234.
  std::size_t digit = servicePack.find_first_of("0123456789");
  if (digit == std::string::npos) return 0;
  int value = 0;
  for (std::size_t i = digit; i < servicePack.size() && i < digit + 4; ++i) {
    if (servicePack[i] < '0' || servicePack[i] > '9') break;
    value = value * 10 + (servicePack[i] - '0');
  }
  return value;
}

// Returns nullopt instead of a wrapped product when megabytes times unit would pass the 64-bit
// limit. unit must not be zero, which holds for both callers. For example, 512 MB with unit 1024
// gives 524288 KB.
std::optional<std::uint64_t> MegabytesTo(std::uint64_t megabytes, std::uint64_t unit) {
  if (megabytes > std::numeric_limits<std::uint64_t>::max() / unit) return std::nullopt;
  return megabytes * unit;
}

// Takes the first two characters of a root such as "D:\WIN", giving "D:". Falls back to "C:" when
// the root does not start with a drive and colon.
std::string SystemDrive(const std::string& systemRoot) {
  if (systemRoot.size() >= 2 && systemRoot[1] == ':') return systemRoot.substr(0, 2);
  return "C:";
}

// The controller bits are tested before the server bit, so a controller never reports a member or
// standalone role. For example, a type with a server-OS bit, no controller bit and no domain gives
// 2.
int DomainRole(std::uint32_t type, bool partOfDomain) {
  if ((type & server_type::kDomainController) != 0) return 5;        // primary domain controller
  if ((type & server_type::kBackupDomainController) != 0) return 4;  // backup domain controller
  bool server = IsServer(type);
  if (partOfDomain) return server ? 3 : 1;  // member server, member workstation
  return server ? 2 : 0;                    // standalone server, standalone workstation
}

}  // namespace

// An unset time, or any field outside its range, gives empty text. The day may go up to 31 in
// every month and the second up to 60. Otherwise the result is fourteen digits from year through
// second, then ".000000+000": zero microseconds and a zero UTC offset, matching the
// CurrentTimeZone of 0 written for the OS.
std::string LabCimDateTime(const TLabDateTime& when) {
  if (!when.IsSet() || when.year < 1 || when.year > 9999 || when.month < 1 || when.month > 12 ||
      when.day < 1 || when.day > 31 || when.hour < 0 || when.hour > 23 || when.minute < 0 ||
      when.minute > 59 || when.second < 0 || when.second > 60) {
    return "";
  }
  // 32 bytes hold the 25 characters plus the terminator, since every field is range-checked above.
  char text[32];
  std::snprintf(text, sizeof text, "%04d%02d%02d%02d%02d%02d.000000+000", when.year, when.month,
                when.day, when.hour, when.minute, when.second);
  return text;
}

std::vector<std::string> LabRoleNames(std::uint32_t serverType) {
  std::vector<std::string> names;
  for (const TRoleBit& role : kRoles) {
    if ((serverType & role.bit) != 0) names.push_back(role.name);
  }
  return names;
}

std::vector<TWmiObject> LabOperatingSystems(const TLabHost& host) {
  const TLabOs& os = host.os;
  std::uint32_t type = host.server.type;
  bool x64 = host.hardware.architecture == TLabArchitecture::X64;
  std::optional<std::uint64_t> totalKb = MegabytesTo(host.hardware.memoryMB, 1024);
  // A missing system root defaults to C:\WINDOWS. The Name key, SystemDirectory, SystemDrive and
  // WindowsDirectory all follow from this one value.
  std::string systemRoot = os.systemRoot.empty() ? "C:\\WINDOWS" : os.systemRoot;
  // Controller is tested first: ProductType is 2 for any domain-controller bit, else 3 for a
  // server OS, else 1.
  int productType = IsController(type) ? 2 : IsServer(type) ? 3 : 1;
  int servicePack = ServicePackMajor(os.servicePack);

  TWmiObjectBuilder object("Win32_OperatingSystem");
  // Facts the lab does not track, such as free memory and process count, are written as typed
  // nulls, so the class still carries each of these properties with its CIM type.
  object.Add("BuildNumber", TextOrNullIfEmpty(os.buildNumber))
      .Add("BuildType", TextOrNullIfEmpty(os.buildType))
      .Add("Caption", TWmiValue::String(os.caption))
      .Add("CSDVersion", TextOrNullIfEmpty(os.servicePack))
      .Add("CSName", TWmiValue::String(host.name))
      .Add("CurrentTimeZone", TWmiValue::Integer(TCimType::SInt16, 0))
      .Add("Description", TWmiValue::String(host.server.comment))
      .Add("FreePhysicalMemory", TWmiValue::Null(TCimType::UInt64))
      .Add("FreeVirtualMemory", TWmiValue::Null(TCimType::UInt64))
      .Add("InstallDate", DateTimeOrNull(os.installDate))
      .Add("LastBootUpTime", DateTimeOrNull(os.lastBoot))
      .Add("LocalDateTime", TWmiValue::Null(TCimType::DateTime))
      .Add("Manufacturer", TWmiValue::String("Microsoft Corporation"))
      .Key("Name",
           TWmiValue::String(os.caption + "|" + systemRoot + "|\\Device\\Harddisk0\\Partition1"))
      .Add("NumberOfProcesses", TWmiValue::Null(TCimType::UInt32))
      .Add("Organization", TextOrNullIfEmpty(os.registeredOrganization))
      .Add("OSArchitecture", TWmiValue::String(x64 ? "64-bit" : "32-bit"))
      .Add("OSType", UInt16Value(OsType(host.server)))
      .Add("Primary", TWmiValue::Boolean(true))
      .Add("ProductType", UInt32Value(productType))
      .Add("RegisteredUser", TextOrNullIfEmpty(os.registeredOwner))
      .Add("SerialNumber", TextOrNullIfEmpty(os.productId))
      .Add("ServicePackMajorVersion", UInt16Value(servicePack))
      .Add("ServicePackMinorVersion", UInt16Value(0))
      .Add("Status", TWmiValue::String("OK"))
      .Add("SystemDirectory", TWmiValue::String(systemRoot + "\\system32"))
      .Add("SystemDrive", TWmiValue::String(SystemDrive(systemRoot)))
      .Add("TotalVirtualMemorySize", TWmiValue::Null(TCimType::UInt64))
      .Add("TotalVisibleMemorySize", UInt64OrNull(totalKb))
      .Add("Version", TWmiValue::String(OsVersion(host)))
      .Add("WindowsDirectory", TWmiValue::String(systemRoot));
  // Always exactly one instance.
  return {object.Take()};
}

std::vector<TWmiObject> LabComputerSystems(const TLabHost& host, bool partOfDomain) {
  std::uint32_t type = host.server.type;
  bool x64 = host.hardware.architecture == TLabArchitecture::X64;
  // The same count of processor entries fills both NumberOfProcessors and
  // NumberOfLogicalProcessors.
  auto processors = static_cast<std::int64_t>(host.processors.size());
  TWmiValue userName = TWmiValue::Null(TCimType::String);
  if (!host.user.name.empty()) {
    // A local account's domain is the computer itself.
    std::string domain = host.user.domain.empty() ? host.name : host.user.domain;
    userName = TWmiValue::String(domain + "\\" + host.user.name);
  }
  // TotalPhysicalMemory is in bytes (512 MB gives 536870912) and null on overflow. Workgroup is
  // null for a domain member and host.domain otherwise. DNSHostName is the host name in lower
  // case.
  TWmiObjectBuilder object("Win32_ComputerSystem");
  object.Add("Caption", TWmiValue::String(host.name))
      .Add("DNSHostName", TWmiValue::String(LowerCase(host.name)))
      .Add("Domain", TWmiValue::String(host.domain))
      .Add("DomainRole", UInt16Value(DomainRole(type, partOfDomain)))
      .Add("Manufacturer", TextOrNullIfEmpty(host.hardware.manufacturer))
      .Add("Model", TextOrNullIfEmpty(host.hardware.model))
      .Key("Name", TWmiValue::String(host.name))
      .Add("NumberOfLogicalProcessors", UInt32Value(processors))
      .Add("NumberOfProcessors", UInt32Value(processors))
      .Add("PartOfDomain", TWmiValue::Boolean(partOfDomain))
      .Add("PrimaryOwnerName", TextOrNullIfEmpty(host.os.registeredOwner))
      .Add("Roles", StringArray(LabRoleNames(type)))
      .Add("Status", TWmiValue::String("OK"))
      .Add("SystemType", TWmiValue::String(x64 ? "x64-based PC" : "X86-based PC"))
      .Add("TotalPhysicalMemory", UInt64OrNull(MegabytesTo(host.hardware.memoryMB, 1024 * 1024)))
      .Add("UserName", userName)
      .Add("Workgroup",
           partOfDomain ? TWmiValue::Null(TCimType::String) : TWmiValue::String(host.domain));
  return {object.Take()};
}

std::vector<TWmiObject> LabComputerSystemProducts(const TLabHost& host) {
  // All three key properties can be null: IdentifyingNumber when the serial is empty, Name when
  // the model is empty, and Version always.
  TWmiObjectBuilder object("Win32_ComputerSystemProduct");
  object.Add("Caption", TWmiValue::String("Computer System Product"))
      .Add("Description", TWmiValue::String("Computer System Product"))
      .Key("IdentifyingNumber", TextOrNullIfEmpty(host.hardware.serial))
      .Key("Name", TextOrNullIfEmpty(host.hardware.model))
      .Add("UUID", TWmiValue::Null(TCimType::String))
      .Add("Vendor", TextOrNullIfEmpty(host.hardware.manufacturer))
      .Key("Version", TWmiValue::Null(TCimType::String));
  return {object.Take()};
}

std::vector<TWmiObject> LabSystemEnclosures(const TLabHost& host) {
  std::vector<TWmiValue> chassis;
  // Values outside the uint16 range 0..65535 are dropped, not clamped, and can leave the list
  // empty.
  for (int value : host.hardware.chassis) {
    if (value >= 0 && value <= 0xFFFF) chassis.push_back(UInt16Value(value));
  }
  // Every enclosure reports at least one type; "unknown" where the facts give none.
  if (chassis.empty()) chassis.push_back(UInt16Value(kChassisUnknown));
  TWmiObjectBuilder object("Win32_SystemEnclosure");
  object.Add("Caption", TWmiValue::String("System Enclosure"))
      .Add("ChassisTypes", TWmiValue::Array(TCimType::UInt16, std::move(chassis)))
      .Add("Manufacturer", TextOrNullIfEmpty(host.hardware.manufacturer))
      .Add("Name", TWmiValue::String("System Enclosure"))
      .Add("SerialNumber", TextOrNullIfEmpty(host.hardware.serial))
      .Add("SMBIOSAssetTag", TWmiValue::Null(TCimType::String))
      .Key("Tag", TWmiValue::String("System Enclosure 0"));
  return {object.Take()};
}

}  // namespace quenlar
