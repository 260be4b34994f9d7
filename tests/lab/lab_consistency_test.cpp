// A generated network read the way the collection reads it: for a sample of hosts of every kind,
// each WMI class the collection queries must agree with the registry values, server information,
// disk list, service states and name/ARP answers the collection reads instead when it goes
// without WMI. Both routes fill the same record, so any disagreement is a fault of the lab.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <set>

#include "lab/current_lab.h"
#include "lab/lab_backends.h"
#include "lab/lab_text.h"
#include "lab_calls_fixture.h"
#include "lab_host_views.h"
#include "labgen/lab_generator.h"
#include "platform/netapi/server_info.h"
#include "platform/network/ipv4_address.h"
#include "platform/services/service_manager.h"
#include "platform/system/process_context.h"
#include "scoped_env.h"
#include "temp_dir.h"
#include "util/string_utils.h"

namespace quenlar {
namespace {

// The HKLM root in the form the WMI registry provider takes it.
constexpr std::uint32_t kHklm = 0x80000002;
// Server_NT, primary and backup controller bits, as RoleBits names them; a host with none of them
// counts as a workstation.
constexpr std::uint32_t kServerBits = 0x8000 | 0x8 | 0x10;
const std::string kCurrentVersion = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion";
const std::string kUninstall = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
const std::string kUninstall32 =
    "SOFTWARE\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
const std::string kProcessors = "Hardware\\Description\\System\\CentralProcessor";
const std::string kTcpip = "SYSTEM\\CurrentControlSet\\Services\\Tcpip";
// Ends in a backslash so a service name can be appended directly.
const std::string kServices = "SYSTEM\\CurrentControlSet\\Services\\";

// The role names WMI reports and the server-type bits they stand for.
const std::map<std::string, std::uint32_t>& RoleBits() {
  // Built once on first call. Role names WMI reports that are missing here are ignored when the
  // roles are turned back into bits.
  static const std::map<std::string, std::uint32_t> bits = {{"LM_Workstation", 0x1},
                                                            {"LM_Server", 0x2},
                                                            {"SQLServer", 0x4},
                                                            {"Primary_Domain_Controller", 0x8},
                                                            {"Backup_Domain_Controller", 0x10},
                                                            {"Timesource", 0x20},
                                                            {"Print", 0x200},
                                                            {"DialIn", 0x400},
                                                            {"NT", 0x1000},
                                                            {"Server_NT", 0x8000},
                                                            {"Potential_Browser", 0x10000},
                                                            {"Backup_Browser", 0x20000},
                                                            {"Master_Browser", 0x40000}};
  return bits;
}

std::uint32_t RoleMask() {
  // The union of every bit above, 0x7963F, recomputed on each call.
  std::uint32_t mask = 0;
  for (const auto& [name, bit] : RoleBits()) mask |= bit;
  return mask;
}

// Only hosts that are online with no fault or delay answer every route, so the sample keeps to
// them and each test can assert that both routes answer.
bool IsClean(const TLabHost& host) {
  const TLabFaults& f = host.faults;
  return host.online && !f.adminShareDenied && !f.registryDenied && !f.serviceManagerDenied &&
         f.wmiError == 0 && f.delayMs == 0;
}

// What the collection keeps of a CIM date-time or of the registry's install date: seconds since
// 1970 (the lab's times carry no zone).
std::int64_t CimSeconds(const std::string& text) {
  // Reads yyyymmddHHMMSS from the first 14 characters; shorter text gives -1, and std::stoi throws
  // if a field holds no number. The result is the day count times 86400 plus HH*3600 + MM*60 + SS,
  // with any zone suffix ignored.
  if (text.size() < 14) return -1;
  auto number = [&](std::size_t at, std::size_t size) { return std::stoi(text.substr(at, size)); };
  using namespace std::chrono;
  const sys_days days{year{number(0, 4)} / month{static_cast<unsigned>(number(4, 2))} /
                      day{static_cast<unsigned>(number(6, 2))}};
  return duration_cast<seconds>(days.time_since_epoch()).count() + number(8, 2) * 3600 +
         number(10, 2) * 60 + number(12, 2);
}

struct TMemoryEnds {
  std::uint64_t collected = 0;  // the collection's 32-bit reading of the resource list
  std::uint64_t highest = 0;    // the true end of the highest range
};

TMemoryEnds MemoryEnds(const std::vector<std::uint8_t>& bytes) {
  // Groups the bytes into little-endian 32-bit words; up to three trailing bytes are dropped.
  std::vector<std::uint32_t> words;
  for (std::size_t i = 0; i + 4 <= bytes.size(); i += 4) {
    // The top byte is widened before its shift so that a value of 0x80 or more shifted into bit 31
    // stays unsigned.
    words.push_back(
        static_cast<std::uint32_t>(bytes[i] | (bytes[i + 1] << 8) | (bytes[i + 2] << 16)) |
        (static_cast<std::uint32_t>(bytes[i + 3]) << 24));
  }
  TMemoryEnds ends;
  // Every word position is tried as a descriptor start, not just aligned ones, and a marker needs
  // three words after it.
  for (std::size_t i = 0; i + 3 < words.size(); ++i) {
    // Memory descriptors (0x103) hold their length in bytes, large-memory ones (0x2000107) in
    // units of 256 bytes; the collection reads only the former.
    if (words[i] != 0x103 && words[i] != 0x2000107) continue;
    // The 64-bit start is stored low word first.
    std::uint64_t start = words[i + 1] | (static_cast<std::uint64_t>(words[i + 2]) << 32);
    // For example, a large-memory length word of 0x400000 is 0x40000000 bytes, 1 GB.
    std::uint64_t length = words[i] == 0x103 ? words[i + 3] : std::uint64_t{words[i + 3]} << 8;
    ends.highest = std::max<std::uint64_t>(ends.highest, start + length);
    if (words[i] == 0x103) {
      // Added in 32 bits, so an end at 4 GB wraps: start 0xC0000000 plus length 0x40000000 gives
      // 0.
      std::uint32_t low = words[i + 1] + words[i + 3];
      ends.collected = std::max<std::uint64_t>(ends.collected, low);
    }
  }
  return ends;
}

std::uint64_t Mac(const std::string& text) {
  // Unparsable text gives 0, which the adapter test then rejects.
  std::uint64_t mac = 0;
  return ParseLabMac(text, mac) ? mac : 0;
}

// Titles compared as the collection's sorted list does: without letter case, once each.
using TTitles = std::set<std::string>;

void AddTitle(TTitles& titles, const std::string& title) {
  // Upper-casing merges titles that differ only in case, and the set drops repeats.
  titles.insert(UpperCase(title));
}

// The WMI software route over one view of the uninstall key.
void AddProviderTitles(TStdRegProv& provider, TTitles& titles) {
  // A nonzero ReturnValue from EnumKey adds nothing.
  TRegProvResult keys = provider.EnumKey(kHklm, kUninstall);
  if (keys.ReturnValue != 0) return;
  for (const std::string& subkey : keys.Names) {
    const std::string path = kUninstall + "\\" + subkey;
    TRegProvResult values = provider.EnumValues(kHklm, path);
    // Subkeys without a DisplayName value, matched without case, are skipped. So are titles that
    // are blank after trimming or start with '?'.
    bool named = std::any_of(values.Names.begin(), values.Names.end(),
                             [](const std::string& n) { return SameText(n, "DisplayName"); });
    if (!named) continue;
    TRegProvResult title = provider.GetStringValue(kHklm, path, "DisplayName");
    if (Trim(title.Text).empty() || title.Text.starts_with("?")) continue;
    AddTitle(titles, title.Text);
  }
}

// The registry software route over one uninstall key.
void AddRegistryTitles(TLabHostViews& views, const std::string& key, TTitles& titles) {
  // Unlike the provider route, any subkey with a DisplayName value counts, blank or '?' titles
  // included, which is why this route is compared with all facts.
  for (const std::string& subkey : views.SubKeys(key)) {
    if (views.ReadValue(key + "\\" + subkey, "DisplayName")) {
      AddTitle(titles, views.ReadString(key + "\\" + subkey, "DisplayName"));
    }
  }
}

// One generated network, shared by every test of the suite.
class LabConsistencyTest : public ::testing::Test {
 protected:
  // Generates 320 hosts once for the whole suite; every test reads the same lab.
  static void SetUpTestSuite() {
    shared_ = new TShared;
    TLabGeneratorOptions options;
    options.hosts = 320;
    options.domains = 2;
    options.seed = 20110502;
    options.softwareTitles = 600;
    WriteGeneratedLab(shared_->lab.Path(), GenerateLab(options), options);
    // The variables are set after the lab is written and before InstallLabBackends, which reads
    // them.
    shared_->env.push_back(
        std::make_unique<TScopedEnv>("QUENLAR_MACHINE_ROOT", shared_->root.Path().string()));
    shared_->env.push_back(
        std::make_unique<TScopedEnv>(kLabDirVariable, shared_->lab.Path().string()));
    shared_->env.push_back(std::make_unique<TScopedEnv>("QUENLAR_NAME_LOOKUP", "lab"));
    InstallLabBackends();
    // The backend table and the loaded lab are kept so tests can reach the lab's backends and
    // facts directly.
    shared_->table = CurrentBackends();
    shared_->loaded = CurrentLab();
  }
  static void TearDownTestSuite() {
    // Backends go before shared_, whose destruction restores the variables and deletes the
    // temporary folders.
    RemoveLabBackends();
    delete shared_;
    shared_ = nullptr;
  }

  struct TKind {
    const char* name;
    std::function<bool(const TLabHost&)> test;
  };

  // Up to three clean hosts of each kind not already taken for another kind; every kind must be
  // present in the network.
  static std::vector<const TLabHost*> Sample() {
    const std::vector<TKind> kinds = {
        {"workstation", [](const TLabHost& h) { return (h.server.type & kServerBits) == 0; }},
        {"laptop", [](const TLabHost& h) { return h.adapters.size() > 1; }},
        {"member server",
         [](const TLabHost& h) {
           // 0x18 is the two controller bits, so this is a Server_NT host that is neither a
           // controller nor a cluster member.
           return (h.server.type & 0x8000) && !(h.server.type & 0x18) && !h.cluster.member;
         }},
        {"primary controller", [](const TLabHost& h) { return (h.server.type & 0x8) != 0; }},
        {"backup controller", [](const TLabHost& h) { return (h.server.type & 0x10) != 0; }},
        {"cluster node",
         [](const TLabHost& h) { return h.cluster.member && !h.cluster.isVirtual; }},
        {"cluster virtual server",
         [](const TLabHost& h) { return h.cluster.member && h.cluster.isVirtual; }},
        {"x64", [](const TLabHost& h) { return h.hardware.architecture == TLabArchitecture::X64; }},
        {"x64 with 32-bit software",
         [](const TLabHost& h) {
           return h.hardware.architecture == TLabArchitecture::X64 &&
                  std::any_of(h.software.begin(), h.software.end(),
                              [](const TLabSoftware& s) { return s.view == 32; });
         }},
        {"more than 3 GB", [](const TLabHost& h) { return h.hardware.memoryMB > 3072; }},
        {"logged-on user", [](const TLabHost& h) { return !h.user.name.empty(); }},
        {"nobody logged on", [](const TLabHost& h) { return h.user.name.empty(); }},
        {"several processors", [](const TLabHost& h) { return h.processors.size() > 1; }},
        {"virtual machine",
         [](const TLabHost& h) { return h.hardware.model.find("Virtual") != std::string::npos; }},
        {"Windows NT 4.0", [](const TLabHost& h) { return h.server.versionMajor == 4; }},
        {"Windows 2000",
         [](const TLabHost& h) {
           return h.server.versionMajor == 5 && h.server.versionMinor == 0;
         }},
        {"Windows XP",
         [](const TLabHost& h) {
           return h.server.versionMajor == 5 && h.server.versionMinor == 1;
         }},
        {"Windows 5.2",
         [](const TLabHost& h) {
           return h.server.versionMajor == 5 && h.server.versionMinor == 2;
         }},
        {"Windows 6.0",
         [](const TLabHost& h) {
           return h.server.versionMajor == 6 && h.server.versionMinor == 0;
         }},
        {"Windows 6.1",
         [](const TLabHost& h) {
           return h.server.versionMajor == 6 && h.server.versionMinor == 1;
         }},
    };
    std::vector<const TLabHost*> sample;
    // Each kind scans the hosts in lab order. found counts every clean match, even one already
    // taken, so a kind fully covered by earlier kinds still passes. added stops at three new
    // hosts, so the result never holds a host twice and is rebuilt identically by each test.
    for (const TKind& kind : kinds) {
      int found = 0, added = 0;
      for (const TLabHost& host : shared_->loaded->Hosts()) {
        if (!IsClean(host) || !kind.test(host)) continue;
        ++found;
        if (std::find(sample.begin(), sample.end(), &host) != sample.end()) continue;
        sample.push_back(&host);
        if (++added == 3) break;
      }
      // The expectation is recorded against whichever test called Sample.
      EXPECT_GT(found, 0) << "the network has no clean " << kind.name;
    }
    return sample;
  }

  // The lab's backends, one per facility.
  static const TRouteBackends& Route() { return shared_->table->lab; }

  // The address the lab's name service gives the host, or nothing.
  static std::optional<std::uint32_t> LabAddress(const std::string& name) {
    // No address on any error or an empty list; otherwise the first address.
    TResolveResult result = Route().names->Resolve(name);
    if (result.error != resolve_error::kSuccess || result.addresses.empty()) return std::nullopt;
    return result.addresses.front();
  }

  static TServerInfo101 ServerInfo(const TLabHost& host) {
    TServerInfo101 info;
    // A failed call is recorded, but the default-constructed info is still returned, so the test
    // carries on.
    EXPECT_EQ(Route().netServer->ServerGetInfo("\\\\" + host.name, info), 0);
    return info;
  }

  static bool ServiceRunning(const TLabHost& host, const std::string& service) {
    int error = -1;
    // Open reports its error through the out-parameter; a null manager or a failed status query
    // counts as not running.
    auto manager = Route().services->Open("\\\\" + host.name, error);
    EXPECT_EQ(error, 0);
    TServiceStatus status;
    return manager != nullptr && manager->QueryStatus(service, status) == 0 &&
           status.currentState == service_state::kRunning;
  }

  struct TShared {
    // Declared before env, so env is destroyed first and the variables are restored before the
    // folders are deleted.
    TTempDir lab, root;
    std::vector<std::unique_ptr<TScopedEnv>> env;
    std::shared_ptr<const TLab> loaded;
    std::shared_ptr<const TBackendTable> table;  // with the lab on its lab route
  };
  // Owned here from SetUpTestSuite until TearDownTestSuite.
  static inline TShared* shared_ = nullptr;
};

TEST_F(LabConsistencyTest, OperatingSystemAgreesWithCurrentVersionAndServerInformation) {
  for (const TLabHost* host : Sample()) {
    SCOPED_TRACE(host->name);
    TLabHostViews views(host->name);
    // Sample hosts are clean, so their registry must be reachable.
    ASSERT_TRUE(views.MachineReachable());
    const TWmiObject os = views.Single("SELECT * FROM Win32_OperatingSystem");
    const TServerInfo101 info = ServerInfo(*host);
    // The version numbers as the collection derives them from Version and OSType.
    EXPECT_EQ(WmiInt(os, "OSType") == 18 ? 500 : 0, info.platformId);
    const std::string version = WmiText(os, "Version");
    // Version is major.minor.build, tying WMI's fields to the server information.
    EXPECT_EQ(version, std::to_string(info.versionMajor) + "." + std::to_string(info.versionMinor) +
                           "." + WmiText(os, "BuildNumber"));
    const std::string& cv = kCurrentVersion;
    EXPECT_EQ(views.ReadString(cv, "CurrentVersion"),
              std::to_string(info.versionMajor) + "." + std::to_string(info.versionMinor));
    EXPECT_EQ(WmiText(os, "Caption"), views.ReadString(cv, "ProductName"));
    EXPECT_EQ(WmiText(os, "BuildNumber"), views.ReadString(cv, "CurrentBuildNumber"));
    EXPECT_EQ(WmiText(os, "BuildType"), views.ReadString(cv, "CurrentType"));
    EXPECT_EQ(WmiText(os, "CSDVersion"), views.ReadString(cv, "CSDVersion"));
    EXPECT_EQ(WmiText(os, "WindowsDirectory"), views.ReadString(cv, "SystemRoot"));
    EXPECT_EQ(WmiText(os, "SerialNumber"), views.ReadString(cv, "ProductID"));
    EXPECT_EQ(WmiText(os, "RegisteredUser"), views.ReadString(cv, "RegisteredOwner"));
    EXPECT_EQ(WmiText(os, "Organization"), views.ReadString(cv, "RegisteredOrganization"));
    EXPECT_EQ(WmiText(os, "Description"), info.comment);
    // InstallDate is a DWORD of seconds in the registry and CIM text in WMI; CimSeconds brings
    // both to one scale.
    std::optional<std::uint32_t> installed = views.ReadDword(cv, "InstallDate");
    ASSERT_TRUE(installed.has_value());
    EXPECT_EQ(CimSeconds(WmiText(os, "InstallDate")), static_cast<std::int64_t>(*installed));
    EXPECT_FALSE(WmiText(os, "Caption").empty());
  }
}

TEST_F(LabConsistencyTest, ComputerSystemAgreesWithServerInformationAndHardwareKeys) {
  for (const TLabHost* host : Sample()) {
    SCOPED_TRACE(host->name);
    TLabHostViews views(host->name);
    const TWmiObject system = views.Single("SELECT * FROM Win32_ComputerSystem");
    const TServerInfo101 info = ServerInfo(*host);
    // WMI may give the name in any case; the server information has it upper-cased.
    EXPECT_EQ(UpperCase(WmiText(system, "Name")), info.name);
    std::uint32_t roles = 0;
    for (const std::string& role : WmiTexts(system, "Roles")) {
      auto bit = RoleBits().find(role);
      // Names outside RoleBits add no bit.
      if (bit != RoleBits().end()) roles |= bit->second;
    }
    // WMI's roles must give exactly the server-type bits it can report, and the next check fails
    // on any bit outside RoleMask.
    EXPECT_EQ(roles, info.type & RoleMask());
    EXPECT_EQ(info.type & ~RoleMask(), 0u) << "a server-type bit WMI cannot report";

    // Bytes to whole megabytes: 4294967296 bytes gives 4096.
    const std::uint64_t memoryMB =
        static_cast<std::uint64_t>(WmiInt(system, "TotalPhysicalMemory")) / (1024 * 1024);
    EXPECT_EQ(memoryMB, host->hardware.memoryMB);
    std::optional<TRegValue> resources =
        views.ReadValue("HARDWARE\\RESOURCEMAP\\System Resources\\Physical Memory", ".Translated");
    ASSERT_TRUE(resources.has_value());
    TMemoryEnds ends = MemoryEnds(resources->data);
    constexpr std::uint64_t kMB = 1024 * 1024;
    // Up to 3 GB, the collection's 32-bit reading of the resource list equals the memory. Above
    // that only the true highest end is checked, 1024 MB past the memory size, so a 4096 MB host
    // ends at 5120 MB.
    if (memoryMB <= 3072) {
      EXPECT_EQ(ends.collected / kMB, memoryMB);
    } else {
      EXPECT_EQ(ends.highest / kMB, memoryMB + 1024);  // above the hole below 4 GB
    }

    const TWmiObject product = views.Single("SELECT * FROM Win32_ComputerSystemProduct");
    EXPECT_EQ(WmiText(product, "Vendor"), WmiText(system, "Manufacturer"));
    EXPECT_EQ(WmiText(product, "Name"), WmiText(system, "Model"));
    const TWmiObject enclosure = views.Single("SELECT ChassisTypes FROM Win32_SystemEnclosure");
    EXPECT_FALSE(WmiTexts(enclosure, "ChassisTypes").empty());
    // The BIOS key is checked only for hosts with major version 6 or later.
    if (info.versionMajor >= 6) {
      const std::string bios = "HARDWARE\\DESCRIPTION\\System\\BIOS";
      EXPECT_EQ(views.ReadString(bios, "SystemManufacturer"), WmiText(product, "Vendor"));
      EXPECT_EQ(views.ReadString(bios, "SystemProductName"), WmiText(product, "Name"));
    }
    // One CentralProcessor subkey per processor.
    EXPECT_EQ(WmiInt(system, "NumberOfProcessors"),
              static_cast<std::int64_t>(views.SubKeys(kProcessors).size()));
  }
}

TEST_F(LabConsistencyTest, ProcessorsAgreeWithTheCentralProcessorKeys) {
  for (const TLabHost* host : Sample()) {
    SCOPED_TRACE(host->name);
    TLabHostViews views(host->name);
    const std::vector<TWmiObject> cpus = views.Query("SELECT * FROM Win32_Processor");
    const std::vector<std::string> subkeys = views.SubKeys(kProcessors);
    ASSERT_EQ(cpus.size(), subkeys.size());
    ASSERT_FALSE(cpus.empty());
    for (const TWmiObject& cpu : cpus) {
      // DeviceID is CPU followed by the index, so dropping three characters gives the subkey name:
      // CPU1 gives 1.
      const std::string key = kProcessors + "\\" + WmiText(cpu, "DeviceID").substr(3);
      ASSERT_TRUE(views.KeyExists(key)) << key;
      // A missing ~MHz value reads as 0.
      EXPECT_EQ(WmiInt(cpu, "MaxClockSpeed"), views.ReadDword(key, "~MHz").value_or(0));
      EXPECT_EQ(WmiText(cpu, "Description"), views.ReadString(key, "Identifier"));
      EXPECT_EQ(WmiText(cpu, "Manufacturer"), views.ReadString(key, "VendorIdentifier"));
      EXPECT_EQ(WmiText(cpu, "Name"), views.ReadString(key, "ProcessorNameString"));
    }
  }
}

TEST_F(LabConsistencyTest, TheLoggedOnUserAgreesWithWinlogonAndTheVolatileEnvironment) {
  for (const TLabHost* host : Sample()) {
    SCOPED_TRACE(host->name);
    TLabHostViews views(host->name);
    const std::string userName =
        WmiText(views.Single("SELECT * FROM Win32_ComputerSystem"), "UserName");
    // A narrower select must return the same UserName.
    EXPECT_EQ(WmiText(views.Single("SELECT UserName FROM Win32_ComputerSystem"), "UserName"),
              userName);
    const std::size_t slash = userName.find('\\');
    const std::string user = slash == std::string::npos ? userName : userName.substr(slash + 1);
    const std::string domain = slash == std::string::npos ? "" : userName.substr(0, slash);
    const std::string winlogon = kCurrentVersion + "\\Winlogon";
    EXPECT_EQ(views.ReadString(winlogon, "DefaultUserName"), user);
    EXPECT_EQ(views.ReadString(winlogon, "DefaultDomainName"), domain);
    // The logon server as the registry route finds it in the users hive.
    bool loggedOn = false;
    std::string logonServer;
    for (const std::string& sid : views.UserSubKeys()) {
      // SIDs containing class are skipped unless they also contain default; among the rest, the
      // last with a Volatile Environment key wins.
      if (ContainsText(sid, "class") && !ContainsText(sid, "default")) continue;
      if (!views.UserKeyExists(sid + "\\Volatile Environment")) continue;
      // The value's leading UNC backslashes are removed before it is compared with a host name.
      logonServer = ReplaceAll(views.ReadUserString(sid + "\\Volatile Environment", "LOGONSERVER"),
                               "\\\\", "");
      loggedOn = true;
    }
    EXPECT_EQ(loggedOn, !user.empty());
    if (loggedOn) {
      // A host without a recorded logon server logged on to itself.
      EXPECT_EQ(logonServer, host->user.logonServer.empty() ? host->name : host->user.logonServer);
    }
  }
}

// The adapter the collection keeps: the last, in query order, with the smallest metric among
// those with a subnet mask and a default gateway.
const TWmiObject* CollectedAdapter(const std::vector<TWmiObject>& adapters) {
  const TWmiObject* kept = nullptr;
  // Starting at 65535 lets any metric up to that qualify, and a negative metric counts as 255.
  // Since only larger metrics are skipped, a tie replaces the earlier adapter: metrics 20, 10, 10
  // keep the third.
  std::int64_t best = 65535;
  for (const TWmiObject& adapter : adapters) {
    if (ContainsText(WmiText(adapter, "Caption"), "Loopback")) continue;
    std::int64_t metric = WmiInt(adapter, "IPConnectionMetric");
    if (metric < 0) metric = 255;
    if (metric > best) continue;
    auto subnet = ParseClassicIPv4(First(WmiTexts(adapter, "IPSubnet")));
    auto gateway = ParseClassicIPv4(First(WmiTexts(adapter, "DefaultIPGateway")));
    // Adapters without a parsable nonzero first mask and gateway are never kept.
    if (subnet.value_or(0) == 0 || gateway.value_or(0) == 0) continue;
    best = metric;
    kept = &adapter;
  }
  return kept;
}

TEST_F(LabConsistencyTest, NetworkAdaptersAgreeWithTcpipKeysResolutionAndArp) {
  for (const TLabHost* host : Sample()) {
    SCOPED_TRACE(host->name);
    TLabHostViews views(host->name);
    const std::vector<TWmiObject> adapters =
        views.Query("SELECT * FROM Win32_NetworkAdapterConfiguration WHERE IPEnabled = TRUE");
    const TWmiObject* kept = CollectedAdapter(adapters);
    ASSERT_NE(kept, nullptr);
    // The registry route: the address by name resolution, the MAC by ARP.
    std::optional<std::uint32_t> address = LabAddress(host->name);
    ASSERT_TRUE(address.has_value());
    // The name service's address must be the kept adapter's first address, in dotted text.
    EXPECT_EQ(First(WmiTexts(*kept, "IPAddress")), FormatIPv4(*address));
    EXPECT_EQ(Mac(WmiText(*kept, "MACAddress")),
              Route().arp->HardwareAddress(*address).value_or(0));
    EXPECT_NE(Mac(WmiText(*kept, "MACAddress")), 0u);
    EXPECT_EQ(WmiText(*kept, "DNSHostName"), views.ReadString(kTcpip + "\\Parameters", "HostName"));
    EXPECT_EQ(WmiText(*kept, "DNSDomain"), views.ReadString(kTcpip + "\\Parameters", "Domain"));
    EXPECT_FALSE(views.ReadString(kTcpip, "ImagePath").empty());
    EXPECT_FALSE(views.ReadString(kTcpip + "\\ServiceProvider", "ProviderPath").empty());
    // Every bound adapter has its interface key, found through its network card.
    for (const TWmiObject& adapter : adapters) {
      const std::string card =
          kCurrentVersion + "\\NetworkCards\\" + std::to_string(WmiInt(adapter, "Index") + 1);
      EXPECT_EQ(views.ReadString(card, "Description"), WmiText(adapter, "Description"));
      const std::string key =
          kTcpip + "\\Parameters\\Interfaces\\" + views.ReadString(card, "ServiceName");
      ASSERT_TRUE(views.KeyExists(key)) << key;
      // A missing EnableDHCP reads as 9, so only an explicit 1 means DHCP.
      const bool dhcp = views.ReadDword(key, "EnableDHCP").value_or(9) == 1;
      EXPECT_EQ(dhcp, WmiBool(adapter, "DHCPEnabled"));
      // DHCP interfaces keep their lease values under Dhcp names; static ones keep lists whose
      // first entry is compared.
      const std::string ip = dhcp ? views.ReadString(key, "DhcpIPAddress")
                                  : First(views.ReadStrings(key, "IPAddress"));
      const std::string mask = dhcp ? views.ReadString(key, "DhcpSubnetMask")
                                    : First(views.ReadStrings(key, "SubnetMask"));
      const std::string gateway =
          First(views.ReadStrings(key, dhcp ? "DhcpDefaultGateway" : "DefaultGateway"));
      EXPECT_EQ(ip, First(WmiTexts(adapter, "IPAddress")));
      EXPECT_EQ(mask, First(WmiTexts(adapter, "IPSubnet")));
      EXPECT_EQ(gateway, First(WmiTexts(adapter, "DefaultIPGateway")));
    }
  }
}

TEST_F(LabConsistencyTest, LogicalDisksAgreeWithTheServerDiskList) {
  for (const TLabHost* host : Sample()) {
    SCOPED_TRACE(host->name);
    TLabHostViews views(host->name);
    std::vector<std::string> drives;
    ASSERT_EQ(Route().netServer->ServerDiskEnum("\\\\" + host->name, drives), 0);
    std::vector<std::string> captions, fixed;
    for (const TWmiObject& disk : views.Query("SELECT * FROM Win32_LogicalDisk")) {
      captions.push_back(WmiText(disk, "Caption"));
    }
    // DriveType 3 rows are the fixed disks; each must report a positive size, and at least one
    // must exist.
    for (const TWmiObject& disk :
         views.Query("SELECT * FROM Win32_LogicalDisk WHERE DriveType = 3")) {
      fixed.push_back(WmiText(disk, "Caption"));
      EXPECT_GT(WmiInt(disk, "Size"), 0);
    }
    // Every logical disk, in query order, must be in the server's disk list, and nothing else.
    EXPECT_EQ(captions, drives);
    EXPECT_FALSE(fixed.empty());
    for (const std::string& drive : fixed) {
      EXPECT_NE(std::find(drives.begin(), drives.end(), drive), drives.end()) << drive;
    }
  }
}

TEST_F(LabConsistencyTest, ServicesAgreeWithTheServiceManagerAndTheServiceKeys) {
  // Indexed by the service manager's state code, with 0 unused; the ASSERT_LT below keeps the
  // index in range.
  const char* const kStates[] = {"",        "Stopped",          "Start Pending", "Stop Pending",
                                 "Running", "Continue Pending", "Pause Pending", "Paused"};
  // Indexed by the Start value under the service key.
  const char* const kModes[] = {"Boot", "System", "Auto", "Manual", "Disabled"};
  for (const TLabHost* host : Sample()) {
    SCOPED_TRACE(host->name);
    TLabHostViews views(host->name);
    std::set<std::string> running;
    for (const TWmiObject& row :
         views.Query("SELECT Name FROM Win32_Service WHERE State = \"Running\"")) {
      running.insert(UpperCase(WmiText(row, "Name")));
    }
    for (const char* service : {"DNS", "DHCPServer", "Wins", "ClusSvc", "TermService"}) {
      // For these five services, running in WMI and running according to the service manager must
      // agree, with names compared upper-cased.
      EXPECT_EQ(running.count(UpperCase(service)) == 1, ServiceRunning(*host, service)) << service;
    }
    int error = -1;
    auto manager = Route().services->Open("\\\\" + host->name, error);
    ASSERT_NE(manager, nullptr);
    for (const TWmiObject& row : views.Query("SELECT * FROM Win32_Service")) {
      const std::string name = WmiText(row, "Name");
      SCOPED_TRACE(name);
      TServiceStatus status;
      ASSERT_EQ(manager->QueryStatus(name, status), 0);
      ASSERT_LT(status.currentState, std::size(kStates));
      EXPECT_EQ(WmiText(row, "State"), kStates[status.currentState]);
      // Started is true only for the running state.
      EXPECT_EQ(WmiBool(row, "Started"), status.currentState == service_state::kRunning);
      const std::string key = kServices + name;
      ASSERT_TRUE(views.KeyExists(key));
      // A missing Start value reads as 99 and fails the range check.
      std::uint32_t start = views.ReadDword(key, "Start").value_or(99);
      ASSERT_LT(start, std::size(kModes));
      EXPECT_EQ(WmiText(row, "StartMode"), kModes[start]);
      EXPECT_EQ(WmiText(row, "DisplayName"), views.ReadString(key, "DisplayName"));
      EXPECT_EQ(WmiText(row, "PathName"), views.ReadString(key, "ImagePath"));
    }
  }
}

TEST_F(LabConsistencyTest, SoftwareIsTheSameOnBothRoutesAndInBothViews) {
  for (const TLabHost* host : Sample()) {
    SCOPED_TRACE(host->name);
    TLabHostViews views(host->name);
    // facts holds every title; facts64 takes view 64 and facts32 everything else; collectable
    // drops blank titles and those starting with '?', as the provider route does.
    TTitles facts, facts64, facts32, collectable;
    for (const TLabSoftware& entry : host->software) {
      AddTitle(facts, entry.name);
      AddTitle(entry.view == 64 ? facts64 : facts32, entry.name);
      if (!Trim(entry.name).empty() && !entry.name.starts_with("?")) {
        AddTitle(collectable, entry.name);
      }
    }
    ASSERT_FALSE(facts.empty());
    // The WMI route: the registry provider's 64-bit view, then its 32-bit view.
    TTitles byProvider, view64, view32;
    AddProviderTitles(*views.Wmi().RegistryProvider(TRegProvArch::Bits64), view64);
    AddProviderTitles(*views.Wmi().RegistryProvider(TRegProvArch::Bits32), view32);
    // The WMI route's result is the union of both views.
    byProvider = view64;
    byProvider.insert(view32.begin(), view32.end());
    EXPECT_EQ(byProvider, collectable);
    if (host->hardware.architecture == TLabArchitecture::X64) {
      // Each view holds exactly the programs of its bitness.
      TTitles clean64, clean32;
      for (const std::string& t : facts64)
        if (collectable.count(t)) clean64.insert(t);
      for (const std::string& t : facts32)
        if (collectable.count(t)) clean32.insert(t);
      EXPECT_EQ(view64, clean64);
      EXPECT_EQ(view32, clean32);
    } else {
      // A 32-bit Windows has one view, whichever is asked for.
      EXPECT_EQ(view64, collectable);
      EXPECT_EQ(view32, collectable);
    }
    // The registry route: the native key, then the Wow6432Node key.
    TTitles byRegistry;
    AddRegistryTitles(views, kUninstall, byRegistry);
    AddRegistryTitles(views, kUninstall32, byRegistry);
    EXPECT_EQ(byRegistry, facts);
  }
}

TEST_F(LabConsistencyTest, TheClusterKeyAgreesWithTheClusterServiceAndTheServerRoles) {
  for (const TLabHost* host : Sample()) {
    SCOPED_TRACE(host->name);
    TLabHostViews views(host->name);
    // A Cluster key appears exactly for cluster members, and then ClusSvc must run in both WMI and
    // the service manager.
    const bool clusterKey = views.KeyExists("Cluster");
    EXPECT_EQ(clusterKey, host->cluster.member);
    bool clusSvc = false;
    for (const TWmiObject& row :
         views.Query("SELECT Name FROM Win32_Service WHERE State = \"Running\"")) {
      clusSvc = clusSvc || SameText(WmiText(row, "Name"), "ClusSvc");
    }
    EXPECT_EQ(clusSvc, clusterKey);
    EXPECT_EQ(ServiceRunning(*host, "ClusSvc"), clusterKey);
    if (!clusterKey) continue;
    EXPECT_NE(ServerInfo(*host).type & kServerBits, 0u) << "a cluster member is a server";
    EXPECT_EQ(views.ReadString("Cluster", "ClusterName"), host->cluster.name);
    // Virtual unless one of the nodes is the computer itself.
    bool isVirtual = true;
    std::vector<std::string> nodes;
    // Nodes are read from Nodes\1 upward until the first missing number.
    for (int n = 1; views.KeyExists("Cluster\\Nodes\\" + std::to_string(n)); ++n) {
      nodes.push_back(views.ReadString("Cluster\\Nodes\\" + std::to_string(n), "NodeName"));
      // Compared with the views' UNC name, ignoring case.
      if (SameText("\\\\" + nodes.back(), views.Unc())) isVirtual = false;
    }
    EXPECT_EQ(isVirtual, host->cluster.isVirtual);
    EXPECT_EQ(nodes, host->cluster.nodes);
    for (const std::string& node : nodes) {
      // Every node named must be a host the lab knows.
      EXPECT_TRUE(shared_->table->labHosts->KnowsHost(node)) << node;
    }
  }
}

TEST_F(LabConsistencyTest, HostsWithoutWmiAnswerTheRegistryRouteInStepWithServerInformation) {
  int checked = 0;
  for (const TLabHost& host : shared_->loaded->Hosts()) {
    // Only online hosts whose sole fault is this WMI error qualify, so any failure here comes from
    // the registry route.
    if (!host.online || host.faults.wmiError != 0x800706BA || host.faults.registryDenied ||
        host.faults.adminShareDenied || host.faults.serviceManagerDenied ||
        host.faults.delayMs != 0) {
      continue;
    }
    SCOPED_TRACE(host.name);
    ++checked;
    TLabHostViews views(host.name);
    try {
      // Wmi() must throw the fault's code rather than connect.
      views.Wmi();
      ADD_FAILURE() << "WMI answered";
    } catch (const EWbemError& error) {
      EXPECT_EQ(static_cast<std::uint32_t>(error.Code()), 0x800706BAu);
    }
    const TServerInfo101 info = ServerInfo(host);
    EXPECT_EQ(views.ReadString(kCurrentVersion, "CurrentVersion"),
              std::to_string(info.versionMajor) + "." + std::to_string(info.versionMinor));
    EXPECT_FALSE(views.ReadString(kCurrentVersion, "ProductName").empty());
    EXPECT_EQ(views.SubKeys(kProcessors).size(), host.processors.size());
    std::vector<std::string> drives;
    // The name is passed without a UNC prefix here.
    EXPECT_EQ(Route().netServer->ServerDiskEnum(host.name, drives), 0);
    EXPECT_EQ(drives.size(), host.disks.size());
    std::optional<std::uint32_t> address = LabAddress(host.name);
    ASSERT_TRUE(address.has_value());
    EXPECT_EQ(Route().arp->HardwareAddress(*address), host.mac);
    EXPECT_TRUE(ServiceRunning(host, "LanmanServer"));
  }
  EXPECT_GT(checked, 0) << "the network has no host without WMI";
}

TEST_F(LabConsistencyTest, EachFaultRefusesOnlyItsOwnView) {
  std::set<std::string> seen;
  for (const TLabHost& host : shared_->loaded->Hosts()) {
    const TLabFaults& f = host.faults;
    // Online hosts with no delay and at least one denial fault; each denial must refuse only its
    // own call.
    if (!host.online || f.delayMs != 0 ||
        (!f.registryDenied && !f.adminShareDenied && !f.serviceManagerDenied)) {
      continue;
    }
    SCOPED_TRACE(host.name);
    TLabHostViews views(host.name);
    // Only registry denial makes the machine unreachable.
    EXPECT_EQ(views.MachineReachable(), !f.registryDenied);
    if (f.registryDenied) {
      EXPECT_EQ(views.MachineError(), 5);
      seen.insert("registry");
    }
    std::vector<std::string> drives;
    EXPECT_EQ(Route().netServer->ServerDiskEnum(host.name, drives), f.adminShareDenied ? 5 : 0);
    if (f.adminShareDenied) seen.insert("admin shares");
    int error = -1;
    auto manager = Route().services->Open(host.name, error);
    EXPECT_EQ(error, f.serviceManagerDenied ? 5 : 0);
    EXPECT_EQ(manager == nullptr, f.serviceManagerDenied);
    if (f.serviceManagerDenied) seen.insert("service manager");
    // Server information needs no rights beyond a session.
    TServerInfo101 info;
    EXPECT_EQ(Route().netServer->ServerGetInfo(host.name, info), 0);
  }
  // All three faults must have been seen, so the generated network covers each.
  EXPECT_EQ(seen, (std::set<std::string>{"registry", "admin shares", "service manager"}));
}

TEST_F(LabConsistencyTest, OfflineHostsResolveButAnswerNothingElse) {
  int checked = 0;
  for (const TLabHost& host : shared_->loaded->Hosts()) {
    if (host.online) continue;
    SCOPED_TRACE(host.name);
    // At most five offline hosts are checked.
    if (++checked > 5) break;
    // Offline hosts still resolve to their address, but ARP gives nothing.
    EXPECT_EQ(LabAddress(host.name), host.address);
    EXPECT_EQ(Route().arp->HardwareAddress(host.address), std::nullopt);
    TEchoReply reply;
    // The echo call itself returns 0; the timeout shows only in the reply status.
    EXPECT_EQ(Route().echo->Echo(host.address, "", 1, reply), 0);
    EXPECT_EQ(reply.status, ip_status::kReqTimedOut);
    TServerInfo101 info;
    EXPECT_EQ(Route().netServer->ServerGetInfo(host.name, info), 53);
    int error = -1;
    EXPECT_EQ(Route().services->Open(host.name, error), nullptr);
    EXPECT_EQ(error, 1722);
    TLabHostViews views(host.name);
    EXPECT_FALSE(views.MachineReachable());
  }
  EXPECT_GT(checked, 0);
}

TEST_F(LabConsistencyTest, TheHomeDomainsBrowseListHoldsItsOnlineMembers) {
  const TLabDomain* home = shared_->loaded->FindDomain(shared_->loaded->HomeDomain());
  ASSERT_NE(home, nullptr);
  std::vector<TServerInfo101> servers;
  // With an empty domain, the list must be the home domain's online members, upper-cased and in
  // member order.
  ASSERT_EQ(Route().netServer->ServerEnum("", server_type::kAll, servers), 0);
  std::vector<std::string> expected;
  for (const std::string& member : home->members) {
    const TLabHost* host = shared_->loaded->FindHost(member);
    if (host->online) expected.push_back(UpperCase(host->name));
  }
  std::vector<std::string> names;
  for (const TServerInfo101& server : servers) {
    names.push_back(server.name);
    TServerInfo101 info;
    // Each listed entry must agree with that server's own information.
    ASSERT_EQ(Route().netServer->ServerGetInfo(server.name, info), 0);
    EXPECT_EQ(info.type, server.type) << server.name;
    EXPECT_EQ(info.versionMajor, server.versionMajor) << server.name;
  }
  EXPECT_EQ(names, expected);
  EXPECT_GT(names.size(), 100u);
}

// Hand-written hosts may leave out what the generator always writes; the views still agree.
TEST(LabViews, AClusterMemberWithoutTheServiceFactShowsTheClusterServiceInEveryView) {
  // The lab must be installed before the views are made; declared first, it also outlives them.
  TLabCallsLab lab;
  // kCallsHost3 gives PC3 a [Cluster] section but no ClusSvc service section.
  TLabHostViews views("PC3");
  ASSERT_TRUE(views.KeyExists("Cluster"));
  EXPECT_TRUE(views.KeyExists(kServices + "ClusSvc"));
  std::vector<TWmiObject> rows =
      views.Query("SELECT Name FROM Win32_Service WHERE State = \"Running\"");
  EXPECT_TRUE(std::any_of(rows.begin(), rows.end(), [](const TWmiObject& row) {
    return SameText(WmiText(row, "Name"), "ClusSvc");
  }));
  int error = -1;
  auto manager = lab.Route().services->Open("PC3", error);
  ASSERT_NE(manager, nullptr);
  TServiceStatus status;
  // The service name matches without letter case.
  ASSERT_EQ(manager->QueryStatus("clussvc", status), 0);
  EXPECT_EQ(status.currentState, service_state::kRunning);
}

TEST(LabViews, AThirtyTwoBitHostHasOneRegistryViewWhicheverIsAskedFor) {
  TLabCallsLab lab;
  TLabHostViews views("PC1");  // x86, with one program
  // Every architecture view answers with the same single uninstall entry.
  for (TRegProvArch arch : {TRegProvArch::Default, TRegProvArch::Bits32, TRegProvArch::Bits64}) {
    TRegProvResult keys = views.Wmi().RegistryProvider(arch)->EnumKey(kHklm, kUninstall);
    EXPECT_EQ(keys.ReturnValue, 0u) << static_cast<int>(arch);
    EXPECT_EQ(keys.Names.size(), 1u) << static_cast<int>(arch);
  }
}

}  // namespace
}  // namespace quenlar
