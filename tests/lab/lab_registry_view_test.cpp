/*
 * Checks how BuildLabHives turns one host's facts into the registry trees the lab serves: a
 * local-machine hive and a users hive. Find and Read walk a key path and turn a value's raw bytes
 * into a string, so each expectation is plain text, or nullopt for a missing value. ServerHost
 * supplies one rich host, and the tests change it one field at a time. The override fixture writes
 * .reg files and lists them on the host before the hives are built. The last test loads the demo
 * lab and checks every host's hives against that host's own facts.
 */
#include "lab/lab_registry_view.h"

#include <gtest/gtest.h>

#include <fstream>
#include <optional>

#include "lab/lab.h"
#include "lab/lab_error.h"
#include "lab/lab_loader.h"
#include "lab/lab_registry_derive.h"
#include "platform/registry/key_path.h"
#include "temp_dir.h"

namespace quenlar {
namespace {

// The native uninstall key, and its Wow6432Node twin. On an x64 host, software with a 32-bit view
// is placed under the twin, as the architecture test below shows.
const char* const kUninstall = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
const char* const kUninstall32 =
    "SOFTWARE\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\Uninstall";

// Splits the path at its backslashes and walks down from root. It returns nullptr when either the
// key or the named value is missing, so callers can test for absence with a single check.
const TRegValue* Find(const THiveKey& root, const std::string& path, const std::string& name) {
  const THiveKey* key = root.Find(SplitKeyPath(path));
  return key == nullptr ? nullptr : key->Value(name);
}

// The value as a test compares it: text for string types, decimal for a DWORD, items joined
// by "|" for a multi-string; nullopt when missing.
std::optional<std::string> Read(const THiveKey& root, const std::string& path,
                                const std::string& name) {
  const TRegValue* value = Find(root, path, name);
  if (value == nullptr) return std::nullopt;
  const auto& d = value->data;
  switch (value->type) {
    case TRegDataType::String:
    case TRegDataType::ExpandString:
      // String data must end in its NUL, which is dropped; "abc\0" reads as "abc".
      if (d.empty() || d.back() != 0) return "<unterminated>";
      return std::string(d.begin(), d.end() - 1);
    case TRegDataType::Integer:
      // A DWORD is four little-endian bytes; {0x2a, 0, 0, 0} reads as "42".
      if (d.size() != 4) return "<bad dword>";
      return std::to_string(std::uint32_t{d[0]} | std::uint32_t{d[1]} << 8 |
                            std::uint32_t{d[2]} << 16 | std::uint32_t{d[3]} << 24);
    case TRegDataType::MultiString: {
      // A multi-string must end in two NULs; a lone NUL is the empty list and reads as "".
      if (d.size() < 2 || d[d.size() - 1] != 0 || d[d.size() - 2] != 0) {
        return d == std::vector<std::uint8_t>{0} ? "" : "<bad multi>";
      }
      std::string text(d.begin(), d.end() - 2);
      // Inner NULs become "|", so "a\0b\0\0" reads as "a|b".
      for (char& c : text) c = c == '\0' ? '|' : c;
      return text;
    }
    default:
      // Any other type is reported by its number, so a wrong type fails the comparison visibly.
      return "<type " + std::to_string(static_cast<int>(value->type)) + ">";
  }
}

// The host carries two processors, two adapters (one fixed, one DHCP), a described service and a
// bare one, 32- and 64-bit software, a logged-on user and a cluster membership. Every branch of
// the derivation therefore has something to produce.
TLabHost ServerHost() {
  TLabHost host;
  host.name = "SRV7";
  host.domain = "DEMO";
  host.address = 0x7F010007;
  host.server = {500, 6, 1, 0x9003, "File server"};
  host.os = {"Microsoft Windows Server 2008 R2 Enterprise ",
             "6.1.7601",
             "7601",
             "Multiprocessor Free",
             "Service Pack 1",
             "C:\\Windows",
             "00486-001-0001076-84102",
             "IT Department",
             "Demo Industries",
             {2010, 11, 7, 11, 38, 45},
             {}};
  host.hardware.manufacturer = "HP";
  host.hardware.model = "ProLiant DL380 G7";
  host.hardware.memoryMB = 2048;
  host.hardware.architecture = TLabArchitecture::X64;
  // The first processor gives no feature set, so its FeatureSet falls back to
  // kLabDefaultFeatureSet. The second gives 0x3FFF, which is written as is.
  host.processors = {
      {"Opteron 2356", "AuthenticAMD", "AMD64 Family 16 Model 2 Stepping 3", 2296},
      {"Opteron 2358", "AuthenticAMD", "AMD64 Family 16 Model 2 Stepping 4", 2400, 0x3FFF}};
  TLabAdapter fixed;
  fixed.description = "Intel Gigabit";
  fixed.address = 0x7F010007;
  fixed.mask = 0xFFFFFF00;
  fixed.gateway = 0x7F010001;
  fixed.dnsHost = "srv7";
  fixed.dnsDomain = "demo.lab";
  TLabAdapter leased = fixed;
  leased.description = "Broadcom";
  leased.address = 0x7F010063;
  leased.dhcp = true;
  host.adapters = {fixed, leased};
  TLabService spooler;
  spooler.name = "Spooler";
  spooler.displayName = "Print Spooler";
  spooler.path = "C:\\Windows\\system32\\spoolsv.exe";
  spooler.startMode = TLabStartMode::Auto;
  // Netlogon has no display name or path. DisplayName falls back to the service name, and no
  // ImagePath value is written.
  TLabService plain;
  plain.name = "Netlogon";
  plain.startMode = TLabStartMode::Disabled;
  host.services = {spooler, plain};
  host.software = {{"Reader", "Adobe Reader 9", "9.4.0", "Adobe", "20100312", 32},
                   {"VC64", "Visual C++ x64", "9.0", "Microsoft", "20110610", 64}};
  // The logon server lands in the users hive as LOGONSERVER, with "\\\\" put in front of it.
  host.user = {"jdoe", "DEMO", "DEM-DC01"};
  // The cluster nodes are numbered from 1 under Cluster\\Nodes in list order, so a third node key
  // has no NodeName.
  host.cluster = {true, "CLUS1", {"NODE1", "SRV7"}, false};
  return host;
}

// A row whose value is nullopt asserts that the value is absent, not that it is empty.
struct TExpected {
  std::string path;
  std::string name;
  std::optional<std::string> value;
};

TEST(LabRegistryView, EveryDerivedValueEqualsItsFact) {
  const TLabHost host = ServerHost();
  const TLabHives hives = BuildLabHives(host, "/nonexistent");
  const std::string cv = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion";
  const std::string cpu = "HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\";
  const std::string services = "SYSTEM\\CurrentControlSet\\Services\\";
  const std::string tcpip = services + "Tcpip\\Parameters";
  // Each adapter's interface key is named by LabAdapterGuid for that adapter's index. Index 0 is
  // the fixed adapter and index 1 the leased one.
  const std::string if0 = tcpip + "\\Interfaces\\" + LabAdapterGuid(host, 0);
  const std::string if1 = tcpip + "\\Interfaces\\" + LabAdapterGuid(host, 1);
  const std::string uninstall = kUninstall;
  const std::string uninstall32 = kUninstall32;
  const std::vector<TExpected> table = {
      {cv, "ProductName", host.os.caption},
      {cv, "CurrentVersion", "6.1"},
      {cv, "CurrentBuildNumber", "7601"},
      {cv, "CurrentType", "Multiprocessor Free"},
      {cv, "CSDVersion", "Service Pack 1"},
      {cv, "SystemRoot", "C:\\Windows"},
      {cv, "ProductID", "00486-001-0001076-84102"},
      {cv, "RegisteredOwner", "IT Department"},
      {cv, "RegisteredOrganization", "Demo Industries"},
      {cv, "InstallDate", "1289129925"},  // 2010-11-07 11:38:45 taken as UTC
      {"SYSTEM\\CurrentControlSet\\Control\\ComputerName\\ComputerName", "ComputerName", "SRV7"},
      {"SYSTEM\\CurrentControlSet\\Control\\Session Manager\\Environment", "PROCESSOR_ARCHITECTURE",
       "AMD64"},
      {"SYSTEM\\CurrentControlSet\\Control\\Session Manager\\Environment", "NUMBER_OF_PROCESSORS",
       "2"},
      {cpu + "0", "~MHz", "2296"},
      {cpu + "1", "~MHz", "2400"},
      {cpu + "1", "Identifier", "AMD64 Family 16 Model 2 Stepping 4"},
      {cpu + "1", "VendorIdentifier", "AuthenticAMD"},
      {cpu + "1", "ProcessorNameString", "Opteron 2358"},
      {cpu + "0", "FeatureSet", std::to_string(kLabDefaultFeatureSet)},
      {cpu + "1", "FeatureSet", std::to_string(0x3FFF)},
      {cpu + "2", "~MHz", std::nullopt},
      {"HARDWARE\\DESCRIPTION\\System\\BIOS", "SystemManufacturer", "HP"},
      {"HARDWARE\\DESCRIPTION\\System\\BIOS", "SystemProductName", "ProLiant DL380 G7"},
      {tcpip, "Hostname", "srv7"},
      {tcpip, "Domain", "demo.lab"},
      {services + "Tcpip", "ImagePath", "system32\\DRIVERS\\tcpip.sys"},
      {services + "Tcpip\\ServiceProvider", "ProviderPath", "%SystemRoot%\\System32\\wsock32.dll"},
      {if0, "IPAddress", "127.1.0.7"},
      {if0, "SubnetMask", "255.255.255.0"},
      {if0, "DefaultGateway", "127.1.0.1"},
      {if0, "EnableDHCP", "0"},
      {if1, "EnableDHCP", "1"},
      {if1, "DhcpIPAddress", "127.1.0.99"},
      {if1, "IPAddress", "0.0.0.0"},
      {services + "Spooler", "ImagePath", "C:\\Windows\\system32\\spoolsv.exe"},
      {services + "Spooler", "Start", "2"},
      {services + "Spooler", "DisplayName", "Print Spooler"},
      {services + "Netlogon", "DisplayName", "Netlogon"},
      {services + "Netlogon", "Start", "4"},
      {services + "Netlogon", "ImagePath", std::nullopt},
      {services + "ClusSvc", "Start", "2"},
      {"Cluster", "ClusterName", "CLUS1"},
      {"Cluster\\Nodes\\1", "NodeName", "NODE1"},
      {"Cluster\\Nodes\\2", "NodeName", "SRV7"},
      {"Cluster\\Nodes\\3", "NodeName", std::nullopt},
      {uninstall + "\\VC64", "DisplayName", "Visual C++ x64"},
      {uninstall + "\\VC64", "DisplayVersion", "9.0"},
      {uninstall + "\\VC64", "Publisher", "Microsoft"},
      {uninstall + "\\VC64", "InstallDate", "20110610"},
      {uninstall32 + "\\Reader", "DisplayName", "Adobe Reader 9"},
      {uninstall + "\\Reader", "DisplayName", std::nullopt},
      {cv + "\\Winlogon", "DefaultUserName", "jdoe"},
      {cv + "\\Winlogon", "DefaultDomainName", "DEMO"},
  };
  for (const TExpected& row : table) {
    EXPECT_EQ(Read(hives.localMachine, row.path, row.name), row.value)
        << row.path << " : " << row.name;
  }
  // The users hive is keyed by the user's SID; the last check requires it to start with
  // "S-1-5-21-".
  const std::string env = LabUserSid(host) + "\\Volatile Environment";
  EXPECT_EQ(Read(hives.users, env, "LOGONSERVER"), "\\\\DEM-DC01");
  EXPECT_EQ(Read(hives.users, env, "USERDOMAIN"), "DEMO");
  EXPECT_EQ(Read(hives.users, env, "USERNAME"), "jdoe");
  EXPECT_EQ(LabUserSid(host).rfind("S-1-5-21-", 0), 0u);
}

TEST(LabRegistryView, PhysicalMemoryListEndsAtTheMemorySize) {
  // Memory descriptors (word 0x103) cover what lies below 4 GB; large-memory descriptors
  // (0x2000107, length in 256-byte units) the rest, so the list stays small for any host.
  struct TCase {
    std::uint64_t memoryMB;
    std::uint32_t lowEnd;     // largest start + length of the 0x103 descriptors
    std::uint64_t largeSize;  // bytes of the large descriptors together
  };
  // With 8192 MB, the low descriptors stop at 3072 MB and the large ones hold the remaining 5120
  // MB. With 2 TiB, the large ones hold 2 TiB minus 3 GiB. At 2048 MB or 3072 MB everything fits
  // below the cap.
  const TCase cases[] = {
      {2048, 2048u * 1024 * 1024, 0},
      {3072, 3072u * 1024 * 1024, 0},
      {8192, 3072u * 1024 * 1024, 5120ull << 20},
      {2u * 1024 * 1024, 3072u * 1024 * 1024, (2ull << 40) - (3072ull << 20)},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.memoryMB);
    TLabHost host = ServerHost();
    host.hardware.memoryMB = c.memoryMB;
    const TLabHives hives = BuildLabHives(host, "/nonexistent");
    const TRegValue* list =
        Find(hives.localMachine, "HARDWARE\\RESOURCEMAP\\System Resources\\Physical Memory",
             ".Translated");
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->type, TRegDataType::ResourceList);
    // The whole list must stay within 1024 bytes, even for the 2 TiB host.
    EXPECT_LE(list->data.size(), 1024u);
    // Rebuilds little-endian 32-bit words; the bytes 03 01 00 00 give 0x103.
    std::vector<std::uint32_t> words(list->data.size() / 4);
    for (std::size_t i = 0; i < words.size(); ++i) {
      for (int b = 3; b >= 0; --b)
        words[i] = words[i] << 8 | list->data[i * 4 + static_cast<std::size_t>(b)];
    }
    ASSERT_GE(words.size(), 5u);
    // The test expects a 5-word header whose word 4 counts the descriptors, followed by 4 words
    // per descriptor.
    ASSERT_EQ(words.size(), 5 + 4 * std::size_t{words[4]});
    std::uint32_t end = 0;
    std::uint64_t large = 0;
    // In each descriptor, word 0 is the type, word 1 the start and word 3 the length. For the
    // large type, the length is in 256-byte units, hence the shift by 8; 5120 MB is 20971520
    // units.
    for (std::size_t i = 5; i + 3 < words.size(); i += 4) {
      if (words[i] == 0x103) end = std::max(end, words[i + 1] + words[i + 3]);
      if (words[i] == 0x2000107) large += std::uint64_t{words[i + 3]} << 8;
    }
    EXPECT_EQ(end, c.lowEnd);
    EXPECT_EQ(large, c.largeSize);
  }
}

// With the user, the cluster and the services all removed, the Cluster tree, ClusSvc, every
// Volatile Environment key and DefaultUserName must all be absent, not present but empty.
TEST(LabRegistryView, NobodyLoggedOnAndNoClusterLeaveTheirKeysOut) {
  TLabHost host = ServerHost();
  host.user = {};
  host.cluster = {};
  host.services.clear();
  const TLabHives hives = BuildLabHives(host, "/nonexistent");
  EXPECT_EQ(hives.localMachine.Child("Cluster"), nullptr);
  EXPECT_EQ(hives.localMachine.Find(SplitKeyPath("SYSTEM\\CurrentControlSet\\Services\\ClusSvc")),
            nullptr);
  // No SID under the users hive may keep a Volatile Environment key once nobody is logged on.
  for (const std::string& name : hives.users.ChildNames()) {
    EXPECT_EQ(hives.users.Find({name, "Volatile Environment"}), nullptr) << name;
  }
  EXPECT_EQ(Read(hives.localMachine, "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Winlogon",
                 "DefaultUserName"),
            std::nullopt);
}

TEST(LabRegistryView, SoftwareLandsInTheViewOfItsArchitecture) {
  struct TCase {
    TLabArchitecture architecture;
    int view;
    const char* expectedIn;
    const char* absentFrom;
  };
  // On x64, a 32-bit view goes to Wow6432Node and a 64-bit view to the native key. On x86, a
  // 32-bit view goes to the native key. Each case checks the app is in one place and missing from
  // the other.
  const TCase cases[] = {
      {TLabArchitecture::X64, 32, kUninstall32, kUninstall},
      {TLabArchitecture::X64, 64, kUninstall, kUninstall32},
      {TLabArchitecture::X86, 32, kUninstall, kUninstall32},
  };
  for (const TCase& c : cases) {
    TLabHost host = ServerHost();
    host.hardware.architecture = c.architecture;
    host.software = {{"App", "Some App", "1.0", "Vendor", "", c.view}};
    const TLabHives hives = BuildLabHives(host, "/nonexistent");
    const std::string in = std::string(c.expectedIn) + "\\App";
    const std::string out = std::string(c.absentFrom) + "\\App";
    EXPECT_EQ(Read(hives.localMachine, in, "DisplayName"), "Some App") << c.view;
    // The install date is empty here, so no InstallDate value is written.
    EXPECT_EQ(Read(hives.localMachine, in, "InstallDate"), std::nullopt);
    EXPECT_EQ(hives.localMachine.Find(SplitKeyPath(out)), nullptr) << c.view;
  }
  // An x86 host gets no Wow6432Node key at all, even with 32-bit software.
  TLabHost x86 = ServerHost();
  x86.hardware.architecture = TLabArchitecture::X86;
  EXPECT_EQ(
      BuildLabHives(x86, "/nonexistent").localMachine.Find(SplitKeyPath("SOFTWARE\\Wow6432Node")),
      nullptr);
}

class LabRegistryOverrides : public ::testing::Test {
 protected:
  // Writes the text in binary mode so the \r\n line ends survive. The file is appended to the
  // host's override list, so later calls add files that apply after the earlier ones.
  std::filesystem::path Write(const std::string& name, const std::string& text) {
    std::ofstream(dir_.Path() / name, std::ios::binary) << text;
    host_.overrides.regFiles.push_back(dir_.Path() / name);
    return dir_.Path() / name;
  }
  TTempDir dir_;
  TLabHost host_ = ServerHost();
};

// This file replaces ProductName, deletes CSDVersion with "=-", adds a DWORD under a new key,
// removes the whole Cluster tree with "[-...]", and sets LOGONSERVER under a SID of its own.
TEST_F(LabRegistryOverrides, ReplaceAddAndRemove) {
  Write("odd.reg",
        "Windows Registry Editor Version 5.00\r\n\r\n"
        "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion]\r\n"
        "\"ProductName\"=\"Odd Windows\"\r\n"
        "\"CSDVersion\"=-\r\n\r\n"
        "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Vendor\\Agent]\r\n"
        "\"Level\"=dword:0000002a\r\n\r\n"
        "[-HKEY_LOCAL_MACHINE\\Cluster]\r\n\r\n"
        "[HKEY_USERS\\S-1-5-21-1-2-3-500\\Volatile Environment]\r\n"
        "\"LOGONSERVER\"=\"\\\\\\\\OTHER\"\r\n");
  // The second file uses the HKLM short form. Because it comes later in the list, its Level of 7
  // replaces the first file's 0x2a (42).
  Write("later.reg",
        "Windows Registry Editor Version 5.00\r\n\r\n"
        "[HKLM\\SOFTWARE\\Vendor\\Agent]\r\n\"Level\"=dword:00000007\r\n");
  const TLabHives hives = BuildLabHives(host_, dir_.Path());
  const std::string cv = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion";
  EXPECT_EQ(Read(hives.localMachine, cv, "ProductName"), "Odd Windows");
  EXPECT_EQ(Read(hives.localMachine, cv, "CSDVersion"), std::nullopt);
  EXPECT_EQ(Read(hives.localMachine, cv, "CurrentBuildNumber"), "7601");         // untouched
  EXPECT_EQ(Read(hives.localMachine, "SOFTWARE\\Vendor\\Agent", "Level"), "7");  // file order
  EXPECT_EQ(hives.localMachine.Child("Cluster"), nullptr);
  EXPECT_EQ(Read(hives.users, "S-1-5-21-1-2-3-500\\Volatile Environment", "LOGONSERVER"),
            "\\\\OTHER");
}

TEST_F(LabRegistryOverrides, FaultyFileIsNamedWithItsLine) {
  struct TCase {
    const char* text;
    int line;
  };
  const TCase cases[] = {
      {"Windows Registry Editor Version 5.00\r\n\r\n[HKEY_LOCAL_MACHINE\\A]\r\n\"x\"=bogus:1\r\n",
       4},
      {"Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\A]\r\n\"x\"=\"y\"\r\n", 3},
      {"Windows Registry Editor Version 5.00\r\n\r\n[-HKEY_USERS]\r\n", 3},
  };
  for (const TCase& c : cases) {
    // Clears the list first, so each case builds with only its own file.
    host_.overrides.regFiles.clear();
    const std::filesystem::path file = Write("bad.reg", c.text);
    try {
      BuildLabHives(host_, dir_.Path());
      // Reached only if BuildLabHives returns instead of throwing.
      ADD_FAILURE() << "accepted: " << c.text;
    } catch (const ELabError& error) {
      EXPECT_EQ(error.File(), file);
      EXPECT_EQ(error.Line(), c.line) << error.what();
      // The message must name the file and line as "bad.reg:N: ".
      EXPECT_NE(std::string(error.what()).find("bad.reg:" + std::to_string(c.line) + ": "),
                std::string::npos)
          << error.what();
    }
  }
}

TEST_F(LabRegistryOverrides, MissingFileIsAnError) {
  // A listed override file that does not exist must make the build throw.
  host_.overrides.regFiles = {dir_.Path() / "gone.reg"};
  EXPECT_THROW(BuildLabHives(host_, dir_.Path()), ELabError);
}

TEST(LabRegistryDemo, EveryHostAnswersWithItsFacts) {
  const TLab lab = LoadLab(QUENLAR_DEMO_LAB_DIR);
  ASSERT_FALSE(lab.Hosts().empty());
  int clusters = 0, users = 0, wow = 0;
  for (const TLabHost& host : lab.Hosts()) {
    SCOPED_TRACE(host.name);
    // Each host's override folder is "<name>.d", next to the file the host was loaded from.
    const TLabHives hives = BuildLabHives(host, host.file.parent_path() / (host.name + ".d"));
    const THiveKey& hklm = hives.localMachine;
    EXPECT_EQ(Read(hklm, "SYSTEM\\CurrentControlSet\\Control\\ComputerName\\ComputerName",
                   "ComputerName"),
              host.name);
    if (!host.os.caption.empty()) {
      EXPECT_EQ(Read(hklm, "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion", "ProductName"),
                host.os.caption);
    }
    const THiveKey* cpus =
        hklm.Find(SplitKeyPath("HARDWARE\\DESCRIPTION\\System\\CentralProcessor"));
    ASSERT_NE(cpus, nullptr);
    // The CentralProcessor key holds exactly one subkey per processor in the facts.
    EXPECT_EQ(cpus->Children().size(), host.processors.size());
    const bool x64 = host.hardware.architecture == TLabArchitecture::X64;
    for (const TLabSoftware& software : host.software) {
      // Software counts as 32-bit only on an x64 host with view 32; every other case uses the
      // native key.
      const bool in32 = x64 && software.view == 32;
      wow += in32 ? 1 : 0;
      EXPECT_EQ(Read(hklm, std::string(in32 ? kUninstall32 : kUninstall) + "\\" + software.key,
                     "DisplayName"),
                software.name);
    }
    for (const TLabService& service : host.services) {
      // Start holds the start mode's numeric value; the first test shows Auto as 2 and Disabled as
      // 4.
      EXPECT_EQ(Read(hklm, "SYSTEM\\CurrentControlSet\\Services\\" + service.name, "Start"),
                std::to_string(static_cast<int>(service.startMode)));
    }
    if (host.cluster.member) {
      ++clusters;
      EXPECT_EQ(Read(hklm, "Cluster", "ClusterName"), host.cluster.name);
      for (std::size_t i = 0; i < host.cluster.nodes.size(); ++i) {
        EXPECT_EQ(Read(hklm, "Cluster\\Nodes\\" + std::to_string(i + 1), "NodeName"),
                  host.cluster.nodes[i]);
      }
    }
    if (!host.user.name.empty()) {
      ++users;
      EXPECT_EQ(Read(hives.users, LabUserSid(host) + "\\Volatile Environment", "LOGONSERVER"),
                "\\\\" + host.user.logonServer);
    }
  }
  // The demo covers each area at least once, so the checks above ran.
  EXPECT_GT(clusters, 0);
  // Together with clusters and wow, these counters would stay at zero if the demo lab had no such
  // host, and then the checks inside their branches would never have run.
  EXPECT_GT(users, 0);
  EXPECT_GT(wow, 0);
}

}  // namespace
}  // namespace quenlar
