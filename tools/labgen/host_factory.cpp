/*
 * Turns one host plan into a complete generated lab host: server-type bits and comment,
 * operating-system details, then hardware, processors, disks, network adapters, services, shares,
 * software, the logged-on user and injected faults. Build fills the fixed fields and then calls
 * the Add steps in a set order, because later steps read what earlier ones wrote. Processors use
 * the architecture chosen with the hardware, and shares pick their data drive from the disks.
 * Software reads the install date and the vendor style and VMware flag that AddHardware leaves in
 * the factory's members. All randomness comes from random_, so adding, removing or reordering a
 * draw changes every value drawn after it.
 */
#include "labgen/host_factory.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "labgen/hardware_catalog.h"
#include "labgen/service_catalog.h"
#include "platform/netapi/server_values.h"
#include "util/string_utils.h"

namespace quenlar {

namespace {

// Every role other than workstation and laptop counts as a server, including domain controllers
// and both cluster roles.
bool IsServerRole(THostRole role) {
  return role != THostRole::Workstation && role != THostRole::Laptop;
}

// A laptop plan is Laptop even when virtual. A virtual machine is HyperV only when the OS version
// is at least 60 and the plan index is even, otherwise VMware. For example, on version 61 index 4
// is HyperV and index 5 is VMware.
TMachineKind KindOf(const THostPlan& plan) {
  if (plan.role == THostRole::Laptop) return TMachineKind::Laptop;
  if (plan.virtualMachine) {
    return plan.os->Version() >= 60 && plan.index % 2 == 0 ? TMachineKind::HyperV
                                                           : TMachineKind::VMware;
  }
  return IsServerRole(plan.role) ? TMachineKind::Server : TMachineKind::Desktop;
}

// Zero inside [first, last], otherwise the number of years to the nearer end. For 2004–2006 this
// gives 3 for 2001 and 2 for 2008.
int YearDistance(int first, int last, int year) {
  return year < first ? first - year : (year > last ? year - last : 0);
}

std::string Digits(TLabRandom& random, int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += static_cast<char>('0' + random.Below(10));
  return text;
}

// The alphabet has 31 characters with no vowels. sizeof minus one drops the terminating NUL, so
// Below never picks it.
std::string Alnum(TLabRandom& random, int count) {
  static const char kChars[] = "0123456789BCDFGHJKLMNPQRSTVWXYZ";
  std::string text;
  for (int i = 0; i < count; ++i) text += kChars[random.Below(sizeof kChars - 1)];
  return text;
}

// Produces count lowercase two-digit hex pairs separated by single spaces, for example "3f a0" for
// count 2.
std::string HexBytes(TLabRandom& random, int count) {
  static const char kHex[] = "0123456789abcdef";
  std::string text;
  for (int i = 0; i < count; ++i) {
    if (i > 0) text += ' ';
    text += kHex[random.Below(16)];
    text += kHex[random.Below(16)];
  }
  return text;
}

// Unknown styles, including "generic", fall back to ten characters from the Alnum alphabet.
std::string Serial(TLabRandom& random, const std::string& style) {
  if (style == "dell") return Alnum(random, 7);
  if (style == "hp") return "CZC" + Digits(random, 7);
  if (style == "lenovo") return "L3A" + Alnum(random, 5);
  if (style == "ibm") return "KC" + Alnum(random, 5);
  if (style == "vmware") return "VMware-" + HexBytes(random, 8) + "-" + HexBytes(random, 8);
  if (style == "hyperv") {
    return Digits(random, 4) + "-" + Digits(random, 4) + "-" + Digits(random, 4) + "-" +
           Digits(random, 4) + "-" + Digits(random, 4) + "-" + Digits(random, 4) + "-" +
           Digits(random, 2);
  }
  return Alnum(random, 10);
}

// Days stop at 28 so every month is valid without a calendar check, and hours stay between 7 and
// 18.
TLabDateTime RandomDate(TLabRandom& random, int firstYear, int lastYear) {
  TLabDateTime date;
  date.year = static_cast<int>(random.Between(firstYear, lastYear));
  date.month = static_cast<int>(random.Between(1, 12));
  date.day = static_cast<int>(random.Between(1, 28));
  date.hour = static_cast<int>(random.Between(7, 18));
  date.minute = static_cast<int>(random.Between(0, 59));
  date.second = static_cast<int>(random.Between(0, 59));
  return date;
}

std::string Capitalized(std::string text) {
  // Subtracting 32 moves an ASCII lowercase letter to its capital, so "sql" becomes "Sql". Any
  // other first character is left unchanged.
  if (!text.empty() && text[0] >= 'a' && text[0] <= 'z') text[0] = static_cast<char>(text[0] - 32);
  return text;
}

// Zero-padded year, month and day compare as strings in date order, which AddSoftware relies on
// when it takes the later of two dates.
std::string CompactDate(const TLabDateTime& date) {
  char text[16];
  std::snprintf(text, sizeof text, "%04d%02d%02d", date.year, date.month, date.day);
  return text;
}

// "svchost:GROUP" runs svchost with that group from version 51 on, and services.exe before it.
// "services" and "lsass" name programs in system32. An image containing ':' is already a full
// path. Anything else is taken relative to the system root.
std::string ServicePath(const TServiceTemplate& service, const TOsProfile& os) {
  std::string root = os.SystemRoot();
  if (service.image.starts_with("svchost:")) {
    if (os.Version() < 51) return root + "\\System32\\services.exe";
    return root + "\\system32\\svchost.exe -k " + service.image.substr(8);
  }
  if (service.image == "services") return root + "\\system32\\services.exe";
  if (service.image == "lsass") return root + "\\system32\\lsass.exe";
  if (service.image.find(':') != std::string::npos) return service.image;
  return root + "\\" + service.image;
}

}  // namespace

TLabHost THostFactory::Build(const THostPlan& plan, const TDomainFacts& domain) {
  const TOsProfile& os = *plan.os;
  TLabHost host;
  host.name = plan.name;
  host.domain = domain.name;
  host.address = plan.address;
  host.online = !plan.offline;

  // Every host reports the NT platform and the workstation, server, NT and potential-browser bits.
  // Server editions, controller roles and extra roles add bits on top.
  host.server.platformId = kPlatformNT;
  host.server.versionMajor = os.major;
  host.server.versionMinor = os.minor;
  std::uint32_t type = server_type::kWorkstation | server_type::kServer | server_type::kNt |
                       server_type::kPotentialBrowser;
  if (os.server) type |= server_type::kServerNt;
  if (plan.role == THostRole::Pdc) {
    type |= server_type::kDomainController | server_type::kTimeSource | server_type::kMasterBrowser;
  }
  if (plan.role == THostRole::Bdc) {
    type |= server_type::kBackupDomainController | server_type::kBackupBrowser;
  }
  for (const std::string& role : plan.roles) {
    if (role == "sql") type |= server_type::kSqlServer;
    if (role == "print") type |= server_type::kPrintServer;
    if (role == "ras") type |= server_type::kDialInServer;
  }
  host.server.type = type;
  // Only controllers and servers with at least one extra role get a comment. For servers it is
  // built from the first role, so "print" gives "Print server".
  if (plan.role == THostRole::Pdc || plan.role == THostRole::Bdc) {
    host.server.comment = "Domain controller";
  } else if (IsServerRole(plan.role) && !plan.roles.empty()) {
    host.server.comment = Capitalized(plan.roles.front()) + " server";
  }

  // The lambda is called at once to build the weight list in os.releases order, so the returned
  // index selects the matching release.
  std::size_t release = random_.Weighted([&] {
    std::vector<int> weights;
    for (const TOsRelease& r : os.releases) weights.push_back(r.weight);
    return weights;
  }());
  const TOsRelease& build = os.releases[release];
  host.os.caption = os.caption;
  host.os.version = os.VersionText(build.build);
  host.os.buildNumber = build.build;
  host.os.buildType = "Uniprocessor Free";
  host.os.servicePack = build.servicePack;
  host.os.systemRoot = os.SystemRoot();
  host.os.productId = Digits(random_, 5) + "-" +
                      (random_.Chance(0.4) ? "OEM" : Digits(random_, 3)) + "-" +
                      Digits(random_, 7) + "-" + Digits(random_, 5);
  host.os.registeredOwner = IsServerRole(plan.role) ? "IT Department" : "Authorized User";
  host.os.registeredOrganization = domain.organization;
  // The install date falls in the plan's year. Last boot falls in 2011 with its month redrawn: 1–3
  // for offline hosts and 1–6 for others. The first month draw is still consumed.
  host.os.installDate = RandomDate(random_, plan.year, plan.year);
  host.os.lastBoot = RandomDate(random_, 2011, 2011);
  host.os.lastBoot.month = static_cast<int>(random_.Between(1, plan.offline ? 3 : 6));

  AddHardware(plan, host);
  AddProcessors(plan, host);
  // The build type is revised only once processors exist, so a single processor keeps
  // "Uniprocessor Free".
  if (host.processors.size() > 1) host.os.buildType = "Multiprocessor Free";
  AddDisks(plan, host);
  AddAdapters(plan, domain, host);
  AddServices(plan, host);
  AddShares(plan, domain, host);
  AddSoftware(plan, host);
  AddUserAndFaults(plan, domain, host);
  return host;
}

void THostFactory::AddHardware(const THostPlan& plan, TLabHost& host) {
  TMachineKind kind = KindOf(plan);
  const TMachineModel* best = nullptr;
  // Models of the host's kind whose years cover plan.year are equally likely. When none do, the
  // first model at the smallest year distance is used.
  std::vector<const TMachineModel*> fitting;
  int bestDistance = 1000;
  for (const TMachineModel& model : MachineModels()) {
    if (model.kind != kind) continue;
    int distance = YearDistance(model.firstYear, model.lastYear, plan.year);
    if (distance == 0) fitting.push_back(&model);
    if (distance < bestDistance) {
      bestDistance = distance;
      best = &model;
    }
  }
  const TMachineModel& model = fitting.empty() ? *best : *random_.Pick(fitting);
  host.hardware.manufacturer = model.manufacturer;
  host.hardware.model = model.model;
  host.hardware.serial = Serial(random_, model.serialStyle);
  host.hardware.chassis = model.chassis;
  // These members carry state to AddSoftware for the same host, so AddHardware must run before it
  // for each host.
  vendorStyle_ = model.serialStyle;
  vmware_ = kind == TMachineKind::VMware;

  bool x64 = static_cast<int>(random_.Below(100)) < plan.os->x64Percent;
  host.hardware.architecture = x64 ? TLabArchitecture::X64 : TLabArchitecture::X86;
  // Memory doubles about every three years; servers carry four times a desktop's.
  double base = 64.0 * std::pow(2.0, (plan.year - 1997) / 2.5);
  if (IsServerRole(plan.role)) base *= 4;
  // Rounding the base-2 logarithm snaps memory to a power of two. For 2005, base is 64·2^3.2 ≈
  // 588, log2 ≈ 9.2 rounds to 9, giving 512 MB; a server's ≈ 2352 rounds to 2048.
  auto memory = static_cast<std::uint64_t>(std::exp2(std::round(std::log2(base))));
  // Memory is at least 64 MB and is then doubled half the time, since Below(2) shifts by 0 or 1.
  memory = std::max<std::uint64_t>(64, memory) << random_.Below(2);
  // 32-bit hosts are capped at 4096 MB.
  if (!x64) memory = std::min<std::uint64_t>(memory, 4096);
  host.hardware.memoryMB = memory;
}

void THostFactory::AddProcessors(const THostPlan& plan, TLabHost& host) {
  bool server = IsServerRole(plan.role);
  bool mobile = plan.role == THostRole::Laptop;
  std::vector<const TCpuModel*> fitting;
  const TCpuModel* best = nullptr;
  int bestDistance = 1000;
  for (const TCpuModel& cpu : CpuModels()) {
    // Server roles take any server processor whatever its mobile flag. Other roles need the mobile
    // flag to match whether the plan is a laptop.
    if (cpu.server != server || (!server && cpu.mobile != mobile)) continue;
    int distance = YearDistance(cpu.firstYear, cpu.lastYear, plan.year);
    if (distance == 0) fitting.push_back(&cpu);
    if (distance < bestDistance) {
      bestDistance = distance;
      best = &cpu;
    }
  }
  const TCpuModel& cpu = fitting.empty() ? *best : *random_.Pick(fitting);
  bool x64 = host.hardware.architecture == TLabArchitecture::X64;
  // The identifier has the form "FAMILY Family F Model M Stepping S". For example, a 32-bit host
  // with family 6, model 15 and stepping 6 reads "x86 Family 6 Model 15 Stepping 6".
  std::string family = x64 ? (cpu.vendor == "AuthenticAMD" ? "AMD64" : "Intel64") : "x86";
  std::string identifier = family + " Family " + std::to_string(cpu.family) + " Model " +
                           std::to_string(cpu.model) + " Stepping " + std::to_string(cpu.stepping);
  int count = static_cast<int>(random_.Between(1, cpu.maxCount));
  // Server counts above one are made even, so 3 becomes 4 while 1 stays 1.
  if (server && count % 2 == 1 && count > 1) ++count;
  // Clocks read a little below the rated speed, as Windows measures them.
  int mhz = cpu.mhz - static_cast<int>(random_.Below(8));
  // All processors of a host share one name, identifier and clock reading.
  for (int i = 0; i < count; ++i) {
    host.processors.push_back(TLabProcessor{cpu.name, cpu.vendor, identifier, mhz});
  }
}

void THostFactory::AddDisks(const THostPlan& plan, TLabHost& host) {
  // Disk sizes scale by 2^((year−1997)/2.1): 1 in 1997, about 14 in 2005.
  double scale = std::pow(2.0, (plan.year - 1997) / 2.1);
  auto fixed = [&](const std::string& letter, double gigabytes, const std::string& label) {
    TLabDisk disk;
    disk.letter = letter;
    disk.type = TLabDiskType::Fixed;
    // The size is floored to a multiple of 16 MB and then 15 is added, so 2 GB gives 2048 and then
    // 2063 MB.
    disk.sizeMB = static_cast<std::uint64_t>(gigabytes * 1024) / 16 * 16 + 15;
    // Free space is 5–85 percent of the size, computed in integers.
    disk.freeMB = disk.sizeMB * static_cast<std::uint64_t>(random_.Between(5, 85)) / 100;
    // The FAT chance is drawn only for version 40, so other versions take no draw here and always
    // get NTFS.
    disk.fileSystem = plan.os->Version() == 40 && random_.Chance(0.3) ? "FAT" : "NTFS";
    disk.label = label;
    host.disks.push_back(disk);
  };
  auto nomedia = [&](const std::string& letter) {
    TLabDisk disk;
    disk.letter = letter;
    disk.type = TLabDiskType::NoMedia;
    host.disks.push_back(disk);
  };
  bool server = IsServerRole(plan.role);
  // A floppy A: is added only to physical workstations planned before 2006.
  if (!server && !plan.virtualMachine && plan.year < 2006 && plan.role != THostRole::Laptop) {
    nomedia("A:");
  }
  fixed("C:", 2.0 * scale * (server ? 2 : 1) * static_cast<double>(random_.Between(1, 3)), "");
  // Letters are handed out in order from D:: the optional data disk, then a no-media drive, then a
  // possible USB stick on laptops.
  char next = 'D';
  // The chance is drawn for every server before the role check. A server with any extra role
  // always gets a data disk, while others get one 70 percent of the time.
  if (server && (random_.Chance(0.7) || !plan.roles.empty())) {
    fixed(std::string(1, next++) + ":", 4.0 * scale * static_cast<double>(random_.Between(1, 4)),
          "Data");
  }
  nomedia(std::string(1, next++) + ":");
  if (plan.role == THostRole::Laptop && random_.Chance(0.3)) {
    TLabDisk stick;
    stick.letter = std::string(1, next++) + ":";
    stick.type = TLabDiskType::Removable;
    stick.sizeMB = 1907;
    stick.freeMB = static_cast<std::uint64_t>(random_.Between(100, 1900));
    stick.fileSystem = "FAT32";
    stick.label = "USB DISK";
    host.disks.push_back(stick);
  }
}

void THostFactory::AddAdapters(const THostPlan& plan, const TDomainFacts& domain, TLabHost& host) {
  TMachineKind kind = KindOf(plan);
  // Laptops and servers use the Desktop adapter rows.
  TMachineKind nicKind =
      kind == TMachineKind::Laptop || kind == TMachineKind::Server ? TMachineKind::Desktop : kind;
  std::vector<const TNicModel*> fitting;
  const TNicModel* best = nullptr;
  int bestDistance = 1000;
  for (const TNicModel& nic : NicModels()) {
    if (nic.kind != nicKind) continue;
    int distance = YearDistance(nic.firstYear, nic.lastYear, plan.year);
    if (distance == 0) fitting.push_back(&nic);
    if (distance < bestDistance) {
      bestDistance = distance;
      best = &nic;
    }
  }
  const TNicModel& nic = fitting.empty() ? *best : *random_.Pick(fitting);
  // An odd multiplier permutes the 24-bit space: every host index gets its own MAC.
  auto macFor = [&](std::uint32_t oui, std::size_t salt) {
    // Wired adapters use the factor 2·index+1 and the wireless one 2·index+2. For index 0 the
    // wired low half is 0x9E3779 and the wireless one 0x3C6EF2 after masking.
    std::uint64_t low = ((plan.index * 2 + salt + 1) * 0x9E3779ull) & 0xFFFFFF;
    return (static_cast<std::uint64_t>(oui) << 24) | low;
  };
  TLabAdapter wired;
  wired.description = nic.description;
  wired.address = plan.address;
  wired.mask = 0xFFFFFF00;
  wired.gateway = (plan.address & 0xFFFFFF00) | 1;
  wired.mac = macFor(nic.oui, 0);
  // Workstations and laptops use DHCP, while servers keep static addresses.
  wired.dhcp = !IsServerRole(plan.role);
  wired.dnsHost = LowerCase(plan.name);
  wired.dnsDomain = domain.dnsName;
  wired.metric = 20;
  host.adapters.push_back(wired);
  host.mac = wired.mac;
  // Laptops add a wireless adapter with no address, whose description depends on whether the plan
  // year is before 2008. host.mac stays the wired address.
  if (plan.role == THostRole::Laptop) {
    TLabAdapter wireless;
    wireless.description = plan.year < 2008 ? "Intel(R) PRO/Wireless 3945ABG Network Connection"
                                            : "Intel(R) WiFi Link 5100 AGN";
    wireless.mac = macFor(0x001F3B, 1);
    wireless.dhcp = true;
    wireless.metric = 25;
    host.adapters.push_back(wireless);
  }
}

void THostFactory::AddServices(const THostPlan& plan, TLabHost& host) {
  const TOsProfile& os = *plan.os;
  int version = os.Version();
  bool server = IsServerRole(plan.role);
  auto add = [&](const TServiceTemplate& item) {
    // Templates apply only within their version range, and workstation-only templates are skipped
    // on servers.
    if (version < item.firstVersion || version > item.lastVersion) return;
    if (item.workstationOnly && server) return;
    TLabService service;
    service.name = item.name;
    // Version 60 and later use the alternate display name when one is given.
    service.displayName =
        version >= 60 && !item.displayNameVista.empty() ? item.displayNameVista : item.displayName;
    service.path = ServicePath(item, os);
    service.startMode = item.mode;
    service.state = item.running ? TLabServiceState::Running : TLabServiceState::Stopped;
    // TermService is forced to automatic and running on servers and on version 60 and later,
    // whatever its template says.
    if (item.name == "TermService" && (server || version >= 60)) {
      service.startMode = TLabStartMode::Auto;
      service.state = TLabServiceState::Running;
    }
    // The account follows the svchost group prefix: NetworkService, LocalService, or LocalSystem
    // for every other image.
    service.account =
        item.image.starts_with("svchost:NetworkService") ? "NT AUTHORITY\\NetworkService"
        : item.image.starts_with("svchost:LocalService") ? "NT AUTHORITY\\LocalService"
                                                         : "LocalSystem";
    host.services.push_back(std::move(service));
  };
  for (const TServiceTemplate& item : BaseServices()) add(item);
  for (const std::string& role : plan.roles) {
    for (const TServiceTemplate& item : RoleServices(role)) add(item);
  }
  // A cluster index of zero or more marks a clustered host, which also gets the cluster role's
  // services.
  if (plan.cluster >= 0) {
    for (const TServiceTemplate& item : RoleServices("cluster")) add(item);
  }
  // A stopped service here and there, as on any real network.
  for (TLabService& service : host.services) {
    // ClusSvc is exempt, so it is never stopped at random. Chance is drawn only for running
    // services other than it.
    if (service.state == TLabServiceState::Running && service.name != "ClusSvc" &&
        random_.Chance(0.02)) {
      service.state = TLabServiceState::Stopped;
    }
  }
  // The final order is the case-blind name order, whatever order the catalogues added the services
  // in.
  std::sort(
      host.services.begin(), host.services.end(),
      [](const TLabService& a, const TLabService& b) { return CompareText(a.name, b.name) < 0; });
}

void THostFactory::AddShares(const THostPlan& plan, const TDomainFacts& domain, TLabHost& host) {
  const std::string admins = domain.name + "\\Domain Admins";
  const std::string users = domain.name + "\\Domain Users";
  auto add = [&](const std::string& name, const std::string& path, const std::string& comment,
                 TLabShareType type, std::vector<TLabAccessEntry> access) {
    TLabShare share;
    share.name = name;
    share.path = path;
    share.comment = comment;
    share.type = type;
    share.access = std::move(access);
    host.shares.push_back(std::move(share));
  };
  const std::string root = plan.os->SystemRoot();
  // The second disk is fixed only when a server got a data disk, or on a workstation whose C:
  // follows A:. So file shares go to the data disk when there is one, and otherwise to C:.
  std::string dataDrive = host.disks.size() > 1 && host.disks[1].type == TLabDiskType::Fixed
                              ? host.disks[1].letter
                              : "C:";
  // Controllers on version 40 get only NETLOGON under the replication import folder. Later
  // versions get NETLOGON and SYSVOL under the SYSVOL tree.
  if (plan.role == THostRole::Pdc || plan.role == THostRole::Bdc) {
    if (plan.os->Version() == 40) {
      add("NETLOGON", root + "\\system32\\Repl\\Import\\Scripts", "Logon server share",
          TLabShareType::Disk, {{"Everyone", TLabShareRight::Read}});
    } else {
      add("NETLOGON", root + "\\SYSVOL\\sysvol\\" + domain.dnsName + "\\SCRIPTS",
          "Logon server share", TLabShareType::Disk,
          {{"Everyone", TLabShareRight::Read}, {admins, TLabShareRight::Full}});
      add("SYSVOL", root + "\\SYSVOL\\sysvol", "Logon server share", TLabShareType::Disk,
          {{"Everyone", TLabShareRight::Read}, {admins, TLabShareRight::Full}});
    }
  }
  for (const std::string& role : plan.roles) {
    if (role == "file") {
      add("Data", dataDrive + "\\Data", "Department data", TLabShareType::Disk,
          {{users, TLabShareRight::Change}, {admins, TLabShareRight::Full}});
      add("Users$", dataDrive + "\\Users", "Home folders", TLabShareType::Disk,
          {{users, TLabShareRight::Change}, {admins, TLabShareRight::Full}});
      add("Public", dataDrive + "\\Public", "", TLabShareType::Disk,
          {{"Everyone", TLabShareRight::Read}, {users, TLabShareRight::Change}});
    }
    // Print roles get 1–4 printers numbered from 1. The second has the path
    // "LJ4250-2,LocalsplOnly" and the comment "Floor 2".
    if (role == "print") {
      int printers = static_cast<int>(random_.Between(1, 4));
      for (int i = 1; i <= printers; ++i) {
        add("LJ4250-" + std::to_string(i), "LJ4250-" + std::to_string(i) + ",LocalsplOnly",
            "Floor " + std::to_string(i), TLabShareType::Printer,
            {{"Everyone", TLabShareRight::Read}, {admins, TLabShareRight::Full}});
      }
    }
  }
  // Only the virtual cluster host carries the clustered share on S:.
  if (plan.cluster >= 0 && plan.role == THostRole::ClusterVirtual) {
    add("ClusterData", "S:\\ClusterData", "Clustered file share", TLabShareType::Disk,
        {{users, TLabShareRight::Change}, {admins, TLabShareRight::Full}});
  }
  // About a quarter of workstations share a folder: Users on version 60 and later, SharedDocs on
  // 51, and none on other versions even when the chance hits.
  if (!IsServerRole(plan.role) && random_.Chance(0.25)) {
    if (plan.os->Version() >= 60) {
      add("Users", "C:\\Users", "", TLabShareType::Disk, {{"Everyone", TLabShareRight::Full}});
    } else if (plan.os->Version() == 51) {
      add("SharedDocs", "C:\\DOCUMENTS AND SETTINGS\\ALL USERS\\DOCUMENTS", "", TLabShareType::Disk,
          {{"Everyone", TLabShareRight::Read}});
    }
  }
}

void THostFactory::AddSoftware(const THostPlan& plan, TLabHost& host) {
  int version = plan.os->Version();
  bool server = IsServerRole(plan.role);
  bool x64 = host.hardware.architecture == TLabArchitecture::X64;
  std::set<std::string> keys;  // "view\name" without case
  TLabDateTime installed = host.os.installDate;
  auto add = [&](const std::string& name, const std::string& versionText,
                 const std::string& publisher, int view) {
    // On 32-bit hosts every entry goes to view 32, so the two adds of a dual-view title collapse
    // into one through the key set.
    if (!x64) view = 32;
    // The key joins the view and the upper-cased name, so a title already present in that view is
    // skipped, whatever its case.
    if (!keys.insert(std::to_string(view) + "\\" + UpperCase(name)).second) return;
    TLabSoftware entry;
    entry.name = name;
    entry.key = name;
    entry.version = versionText;
    entry.publisher = publisher;
    // The year is drawn from the install year to 2011, or is just the install year when that is
    // later.
    TLabDateTime date = RandomDate(random_, installed.year, std::max(installed.year, 2011));
    // Nothing is installed before the system itself.
    entry.installDate = std::max(CompactDate(date), CompactDate(installed));
    entry.view = view;
    host.software.push_back(std::move(entry));
  };
  // An empty tag matches any host, and "ws" and "srv" match by role. "vmware" uses the hardware
  // flag, vendor tags need a physical server of that serial style, and any other tag must be one
  // of the plan's roles.
  auto hasTag = [&](const std::string& tag) {
    if (tag.empty()) return true;
    if (tag == "ws") return !server;
    if (tag == "srv") return server;
    if (tag == "vmware") return vmware_;
    if (tag == "hp" || tag == "dell") return server && !plan.virtualMachine && vendorStyle_ == tag;
    return std::find(plan.roles.begin(), plan.roles.end(), tag) != plan.roles.end();
  };
  for (const TSoftwareTitle& title : catalog_.common) {
    if (version < title.firstVersion || version > title.lastVersion) continue;
    if (title.bits == 64 && !x64) continue;
    // Chance is drawn only after the version, bitness and tag checks pass. Bits 0 means the title
    // goes into both views.
    if (!hasTag(title.tag) || !random_.Chance(title.share)) continue;
    if (title.bits == 0) {
      add(title.name, title.version, title.publisher, 64);
      add(title.name, title.version, title.publisher, 32);
    } else {
      add(title.name, title.version, title.publisher, title.bits);
    }
  }
  // Updates: a machine carries most of the updates released while it was in service.
  std::vector<std::string> updates = catalog_.UpdateTitles(version);
  // Coverage is drawn once per host and lies between 15 and 40 percent of its version's updates.
  double coverage = 0.15 + 0.25 * random_.Unit();
  for (const std::string& update : updates) {
    if (random_.Chance(coverage)) add(update, "1", "Microsoft Corporation", 64);
  }
  // The long tail: popularity falls steeply with the catalogue position.
  int picks = static_cast<int>(server ? random_.Between(3, 15) : random_.Between(8, 40));
  for (int i = 0; i < picks && !catalog_.tail.empty(); ++i) {
    double u = random_.Unit();
    // Raising u to 2.2 bunches picks toward the front: u = 0.5 gives about 0.22 of the size, so a
    // 100-title tail picks index 21.
    auto index =
        static_cast<std::size_t>(static_cast<double>(catalog_.tail.size()) * std::pow(u, 2.2));
    const TSoftwareTitle& title = catalog_.tail[std::min(index, catalog_.tail.size() - 1)];
    // Tail titles have no upper version limit and always go into the 32-bit view. Skipped and
    // repeated picks still use up the pick count.
    if (version < title.firstVersion || !hasTag(title.tag)) continue;
    add(title.name, title.version, title.publisher, 32);
  }
}

void THostFactory::AddUserAndFaults(const THostPlan& plan, const TDomainFacts& domain,
                                    TLabHost& host) {
  bool server = IsServerRole(plan.role);
  if (!plan.offline) {
    // Offline hosts get no user. Workstations get a random domain user 75 percent of the time, and
    // servers get Administrator 20 percent of the time.
    if (!server && !domain.users.empty() && random_.Chance(0.75)) {
      host.user.name = random_.Pick(domain.users);
      host.user.domain = domain.name;
      host.user.logonServer = domain.controller;
    } else if (server && random_.Chance(0.2)) {
      host.user.name = "Administrator";
      host.user.domain = domain.name;
      host.user.logonServer = domain.controller;
    }
  }
  // Controllers and cluster hosts keep their user but never get faults or hostile data.
  if (plan.role == THostRole::Pdc || plan.role == THostRole::Bdc ||
      plan.role == THostRole::ClusterNode || plan.role == THostRole::ClusterVirtual) {
    return;
  }
  TLabFaults& faults = host.faults;
  // Version 40 hosts take this fixed WMI error 60 percent of the time. The random WMI error below
  // is drawn only when no error is set yet.
  if (plan.os->Version() == 40 && random_.Chance(0.6)) faults.wmiError = 0x800706BA;
  if (random_.Chance(0.02)) faults.registryDenied = true;
  if (random_.Chance(0.02)) faults.adminShareDenied = true;
  if (random_.Chance(0.01)) faults.serviceManagerDenied = true;
  if (faults.wmiError == 0 && random_.Chance(0.02)) {
    static const std::vector<std::uint32_t> kErrors = {0x80070005, 0x80041003, 0x800706BA};
    faults.wmiError = random_.Pick(kErrors);
  }
  // About one host in a hundred gets delayMs between 20 and 200.
  if (random_.Chance(0.01)) faults.delayMs = static_cast<int>(random_.Between(20, 200));
  // About one host in 200 gets a software entry with a garbled title and a key built from the plan
  // index, plus the "garbage-titles" tag in faults.hostile.
  if (random_.Chance(0.005)) {
    faults.hostile.push_back("garbage-titles");
    TLabSoftware garbage;
    garbage.name = "?\u00BF?? ??";
    garbage.key = "{" + std::to_string(plan.index) + "-GARBAGE}";
    garbage.view = 32;
    host.software.push_back(garbage);
  }
}

}  // namespace quenlar
