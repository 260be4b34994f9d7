// The local WMI provider: the parsers over fixed texts, the classes against this machine's own
// state, and the registry provider over a machine root of its own.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <sys/statvfs.h>
#include <sys/utsname.h>
#include <unistd.h>
#include <utmp.h>

#include <algorithm>
#include <bit>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "platform/registry/registry.h"
#include "platform/wmi/local_file_reader.h"
#include "platform/wmi/local_package_list.h"
#include "platform/wmi/local_process_capture.h"
#include "platform/wmi/local_service_facts.h"
#include "platform/wmi/local_system_facts.h"
#include "platform/wmi/local_uninstall_view.h"
#include "platform/wmi/local_wmi.h"
#include "scoped_env.h"
#include "temp_dir.h"
#include "util/string_utils.h"

namespace quenlar {
namespace {

// Predefined-key handles as the registry provider methods take them, for the machine hive.
constexpr std::uint32_t kHklm = 0x80000002;
// Handle for the current user's hive.
constexpr std::uint32_t kHkcu = 0x80000001;
// Handle for the hive of all users, whose first path segment is a user name.
constexpr std::uint32_t kHku = 0x80000003;
// Backslash-separated path of the machine's uninstall key. Tests append "\\Name" to reach one
// entry.
const std::string kUninstall = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall";

// Reads bytes without newline translation. A file that cannot be opened yields an empty string,
// which later checks treat as "not found".
std::string ReadWholeFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Creates missing parent folders first, so a test can write registry/ under a fresh root. trunc
// replaces any earlier content.
void WriteWholeFile(const std::filesystem::path& path, const std::string& text) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

// ---------------------------------------------------------------- parsers over fixed texts

TEST(LocalFactsTest, OsReleaseValuesAreUnquoted) {
  // The input mixes a comment, double and single quotes, an unquoted value, escapes inside double
  // quotes and a line with no '='. The comment and the bad line must be skipped.
  TOsRelease release = ParseOsRelease(
      "# a comment\n"
      "PRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n"
      "NAME='Debian GNU/Linux'\n"
      "VERSION_ID=12\n"
      "VERSION=\"12 \\\"book\\\\worm\\\"\"\n"
      "ID=debian\n"
      "garbage line\n");
  EXPECT_EQ(release.PrettyName, "Debian GNU/Linux 12 (bookworm)");
  EXPECT_EQ(release.Name, "Debian GNU/Linux");
  EXPECT_EQ(release.VersionId, "12");
  EXPECT_EQ(release.Version, "12 \"book\\worm\"");
  EXPECT_EQ(release.Id, "debian");
}

// Fallbacks in order: PRETTY_NAME; else NAME, a space and VERSION; else NAME alone; else "Linux"
// for empty input.
TEST(LocalFactsTest, OsProductNameFallsBackToNameAndVersion) {
  struct TCase {
    const char* text;
    const char* expected;
  } cases[] = {
      {"PRETTY_NAME=\"Alpine Linux v3.19\"\nNAME=Alpine\n", "Alpine Linux v3.19"},
      {"NAME=Gentoo\nVERSION=\"2.14\"\n", "Gentoo 2.14"},
      {"NAME=Arch\n", "Arch"},
      {"", "Linux"},
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(OsProductName(ParseOsRelease(c.text)), c.expected) << c.text;
  }
}

// Only the leading dotted numbers count. A missing third number is 0 ("5.15"), a suffix or fourth
// number is dropped ("3.10.0.957.el7" gives 3, 10, 0), and text without a leading number gives all
// zeros.
TEST(LocalFactsTest, KernelReleaseGivesThreeVersionNumbers) {
  struct TCase {
    const char* release;
    int major, minor, patch;
  } cases[] = {
      {"6.1.0-18-amd64", 6, 1, 0},  {"6.18.44-fc-v1607", 6, 18, 44},
      {"5.15", 5, 15, 0},           {"4.19.0+", 4, 19, 0},
      {"garbage", 0, 0, 0},         {"", 0, 0, 0},
      {"3.10.0.957.el7", 3, 10, 0},
  };
  for (const TCase& c : cases) {
    TKernelVersion version = ParseKernelRelease(c.release);
    EXPECT_EQ(version.Major, c.major) << c.release;
    EXPECT_EQ(version.Minor, c.minor) << c.release;
    EXPECT_EQ(version.Patch, c.patch) << c.release;
  }
}

// Two sockets of two cores with two threads each, the blocks as the kernel prints them.
std::string TwoSocketCpuInfo() {
  // Processor numbers run in socket, thread, core order, so socket 0 holds 0 to 3 and socket 1
  // holds 4 to 7. Each core id 0 and 1 appears twice per socket, once per thread.
  std::string text;
  int processor = 0;
  for (int socket = 0; socket < 2; ++socket) {
    for (int thread = 0; thread < 2; ++thread) {
      for (int core = 0; core < 2; ++core) {
        text += "processor\t: " + std::to_string(processor++) +
                "\nvendor_id\t: GenuineIntel\ncpu family\t: 6\nmodel\t\t: 85\n"
                "model name\t: Intel(R) Xeon(R) Gold 6130 CPU @ 2.10GHz\nstepping\t: 4\n"
                "cpu MHz\t\t: 2100.000\nphysical id\t: " +
                std::to_string(socket) + "\nsiblings\t: 4\ncore id\t\t: " + std::to_string(core) +
                "\ncpu cores\t: 2\nflags\t\t: fpu vme\n\n";
      }
    }
  }
  return text;
}

TEST(LocalFactsTest, CpuInfoGroupsLogicalProcessorsBySocket) {
  std::vector<TCpuInfoEntry> entries = ParseCpuInfo(TwoSocketCpuInfo());
  // One entry per block. Entry 5 is the second block of socket 1, so its PhysicalId is 1.
  ASSERT_EQ(entries.size(), 8u);
  EXPECT_EQ(entries[5].Processor, 5);
  EXPECT_EQ(entries[5].PhysicalId, 1);
  EXPECT_DOUBLE_EQ(entries[0].Mhz, 2100.0);

  // Blocks are grouped by physical id. Cores counts distinct core ids (2), LogicalProcessors
  // counts blocks (4), and First is the package's first block.
  std::vector<TCpuPackage> packages = GroupCpuPackages(entries);
  ASSERT_EQ(packages.size(), 2u);
  for (int socket = 0; socket < 2; ++socket) {
    const TCpuPackage& package = packages[static_cast<std::size_t>(socket)];
    EXPECT_EQ(package.PhysicalId, socket);
    EXPECT_EQ(package.Cores, 2);
    EXPECT_EQ(package.LogicalProcessors, 4);
    EXPECT_EQ(package.First.ModelName, "Intel(R) Xeon(R) Gold 6130 CPU @ 2.10GHz");
    EXPECT_EQ(package.First.VendorId, "GenuineIntel");
  }
  EXPECT_EQ(packages[1].Processors, (std::vector<int>{4, 5, 6, 7}));
}

TEST(LocalFactsTest, CpuInfoWithoutSocketsIsOnePackage) {
  // Some kernels (and ARM) print neither physical ids nor a blank line between blocks.
  std::vector<TCpuPackage> packages =
      GroupCpuPackages(ParseCpuInfo("processor : 0\nmodel name : A\nprocessor : 1\n"
                                    "model name : A\nprocessor : 2\nmodel name : A\n"));
  // With no physical id every block lands in one package. With no core id each block counts as its
  // own core, so both counts are 3.
  ASSERT_EQ(packages.size(), 1u);
  EXPECT_EQ(packages[0].LogicalProcessors, 3);
  EXPECT_EQ(packages[0].Cores, 3);
  // Text with no processor line gives no entries, even with blank lines and bare colons.
  EXPECT_TRUE(ParseCpuInfo("no processors here\n\n: :\n").empty());
}

// The architecture and vendor id pick the prefix, and family, model and stepping follow in
// decimal. i686 gives "x86" whatever the vendor.
TEST(LocalFactsTest, ProcessorDescriptionAsWindowsWritesIt) {
  TCpuInfoEntry intel;
  intel.VendorId = "GenuineIntel";
  intel.Family = 6;
  intel.Model = 85;
  intel.Stepping = 4;
  TCpuInfoEntry amd = intel;
  amd.VendorId = "AuthenticAMD";
  amd.Family = 23;
  amd.Model = 1;
  amd.Stepping = 2;
  EXPECT_EQ(ProcessorDescription(intel, "x86_64"), "Intel64 Family 6 Model 85 Stepping 4");
  EXPECT_EQ(ProcessorDescription(amd, "x86_64"), "AMD64 Family 23 Model 1 Stepping 2");
  EXPECT_EQ(ProcessorDescription(intel, "i686"), "x86 Family 6 Model 85 Stepping 4");
}

TEST(LocalFactsTest, MemInfoValuesInKilobytes) {
  // "12x" is not a whole number, so Broken has no value. "Mem" must match a whole key, not the
  // start of MemTotal. A number too large for the result type gives no value instead of a wrapped
  // one. HugePages_Total has no unit and still reads 0.
  const char* text =
      "MemTotal:       16318508 kB\nMemFree:          512 kB\nMemAvailable:   8000000 kB\n"
      "HugePages_Total:       0\nBroken:   12x kB\n";
  EXPECT_EQ(MemInfoKb(text, "MemTotal"), 16318508u);
  EXPECT_EQ(MemInfoKb(text, "MemFree"), 512u);
  EXPECT_EQ(MemInfoKb(text, "MemAvailable"), 8000000u);
  EXPECT_EQ(MemInfoKb(text, "HugePages_Total"), 0u);
  EXPECT_EQ(MemInfoKb(text, "Broken"), std::nullopt);
  EXPECT_EQ(MemInfoKb(text, "SwapTotal"), std::nullopt);
  EXPECT_EQ(MemInfoKb(text, "Mem"), std::nullopt);
  EXPECT_EQ(MemInfoKb("MemTotal: 99999999999999999999999 kB\n", "MemTotal"), std::nullopt);
}

TEST(LocalFactsTest, MountsBecomeDrivesRootFirstWithoutPseudoFileSystems) {
  std::vector<TMountEntry> mounts = ParseMounts(
      "proc /proc proc rw,nosuid 0 0\n"
      "sysfs /sys sysfs rw 0 0\n"
      "/dev/sda2 /boot ext4 rw 0 0\n"
      "/dev/sda1 / ext4 rw,relatime 0 0\n"
      "tmpfs /run tmpfs rw 0 0\n"
      "cgroup2 /sys/fs/cgroup cgroup2 rw 0 0\n"
      "/dev/sdb1 /media/usb\\040stick vfat rw 0 0\n"
      "/dev/sda1 /srv/bind ext4 rw 0 0\n"
      "/dev/loop0 /snap/core/1 squashfs ro 0 0\n"
      "server:/export /mnt/nfs nfs4 rw 0 0\n"
      "/dev/sdc1 /data xfs rw 0 0\n"
      "/dev/sdd1 /data ext4 rw 0 0\n"
      "short line\n");
  // Twelve of the thirteen lines have enough fields; "short line" is dropped. The escape \040 in a
  // mount point becomes a space.
  ASSERT_EQ(mounts.size(), 12u);
  EXPECT_EQ(mounts[6].MountPoint, "/media/usb stick");

  // SelectDriveMounts puts the root first even though /boot is listed before it. It drops the
  // pseudo file systems, including the loop-mounted squashfs. The network mount stays.
  std::vector<TMountEntry> drives = SelectDriveMounts(mounts);
  std::vector<std::string> points;
  for (const TMountEntry& drive : drives) points.push_back(drive.MountPoint);
  // The bind mount of the root device is the same volume; /data shows the later mount.
  EXPECT_EQ(points,
            (std::vector<std::string>{"/", "/boot", "/media/usb stick", "/mnt/nfs", "/data"}));
  EXPECT_EQ(drives.back().Source, "/dev/sdd1");
}

TEST(LocalFactsTest, RootFileSystemIsADriveWhateverItsType) {
  // The root stays even when its type is a pseudo one (overlay); the other overlay mount is
  // dropped.
  std::vector<TMountEntry> drives =
      SelectDriveMounts(ParseMounts("overlay / overlay rw,lowerdir=/a 0 0\nproc /proc proc rw 0 0\n"
                                    "overlay /other overlay rw 0 0\n"));
  ASSERT_EQ(drives.size(), 1u);
  EXPECT_EQ(drives[0].MountPoint, "/");
  EXPECT_EQ(drives[0].FsType, "overlay");
}

TEST(LocalFactsTest, FileSystemKinds) {
  for (const char* pseudo : {"proc", "sysfs", "tmpfs", "devtmpfs", "cgroup", "cgroup2", "overlay",
                             "squashfs", "devpts", "mqueue"}) {
    EXPECT_TRUE(IsPseudoFileSystem(pseudo)) << pseudo;
  }
  for (const char* real : {"ext4", "xfs", "btrfs", "vfat", "nfs4", "zfs"}) {
    EXPECT_FALSE(IsPseudoFileSystem(real)) << real;
  }
  EXPECT_TRUE(IsNetworkFileSystem("cifs"));
  EXPECT_FALSE(IsNetworkFileSystem("ext4"));
}

// Index 0 is C:, so only 24 indexes (0 to 23) get a letter; 24 and above get none.
TEST(LocalFactsTest, DriveLettersRunFromCToZ) {
  EXPECT_EQ(DriveLetter(0), "C:");
  EXPECT_EQ(DriveLetter(1), "D:");
  EXPECT_EQ(DriveLetter(23), "Z:");
  EXPECT_EQ(DriveLetter(24), std::nullopt);
}

TEST(LocalFactsTest, RouteTableGivesDefaultGatewaysByMetric) {
  if (std::endian::native != std::endian::little) GTEST_SKIP() << "fixture in little-endian form";
  // Each gateway field is the address in hex as the kernel prints it, so the expected dotted text
  // only holds on little-endian hosts. The row whose destination is "ZZZZ" is not hex and is
  // dropped, leaving 5 routes. The third row's gateway has a leading space and must still parse.
  const char* table =
      "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n"
      "eth0\t00000000\t010200C0\t0003\t0\t0\t100\t00000000\t0\t0\t0\n"
      "eth0\t000200C0\t00000000\t0001\t0\t0\t0\t00FFFFFF\t0\t0\t0\n"
      "eth0\t00000000\t FE0200C0\t0003\t0\t0\t10\t00000000\t0\t0\t0\n"
      "eth1\t00000000\t0101A8C0\t0003\t0\t0\t0\t00000000\t0\t0\t0\n"
      "eth0\t00000000\t090200C0\t0002\t0\t0\t5\t00000000\t0\t0\t0\n"
      "eth0\tZZZZ\t010200C0\t0003\t0\t0\t0\t00000000\t0\t0\t0\n";
  std::vector<TRouteEntry> routes = ParseRoutes(table);
  ASSERT_EQ(routes.size(), 5u);
  EXPECT_EQ(Ipv4Text(routes[0].Gateway), "192.0.2.1");
  EXPECT_EQ(routes[0].Metric, 100);

  // Only default routes (destination 0) of the named interface count. The 000200C0 row is a
  // network route, not a default one. An interface with no routes, like lo, gives an empty list.
  std::vector<TGateway> eth0 = DefaultGateways(routes, "eth0");
  // The route that is not up is left out; the cheaper route comes first.
  ASSERT_EQ(eth0.size(), 2u);
  EXPECT_EQ(eth0[0].Address, "192.0.2.254");
  EXPECT_EQ(eth0[0].Metric, 10);
  EXPECT_EQ(eth0[1].Address, "192.0.2.1");
  std::vector<TGateway> eth1 = DefaultGateways(routes, "eth1");
  ASSERT_EQ(eth1.size(), 1u);
  EXPECT_EQ(eth1[0].Address, "192.168.1.1");
  EXPECT_TRUE(DefaultGateways(routes, "lo").empty());
}

TEST(LocalFactsTest, BootTimeFromStat) {
  // Boot time comes from the btime line. The line must exist and hold a non-negative integer.
  EXPECT_EQ(ParseBootTime("cpu 1 2 3\nintr 5\nbtime 1700000000\nprocesses 7\n"), 1700000000);
  EXPECT_EQ(ParseBootTime("cpu 1 2 3\n"), std::nullopt);
  EXPECT_EQ(ParseBootTime("btime x\n"), std::nullopt);
  EXPECT_EQ(ParseBootTime("btime -5\n"), std::nullopt);
}

// Builds the raw bytes of one record in the C library's utmp layout, so the parser reads the same
// format as the system file. The value-initialized record leaves every unset field zero.
std::string UtmpRecord(short type, const char* user, const char* line, const char* host, int pid) {
  utmp record{};
  record.ut_type = type;
  record.ut_pid = pid;
  std::strncpy(record.ut_user, user, sizeof record.ut_user);
  std::strncpy(record.ut_line, line, sizeof record.ut_line);
  std::strncpy(record.ut_host, host, sizeof record.ut_host);
  return std::string(reinterpret_cast<const char*>(&record), sizeof record);
}

TEST(LocalFactsTest, UtmpLoginsAndWhichAreAtTheConsole) {
  // Only USER_PROCESS records are kept, in file order. BOOT_TIME and DEAD_PROCESS records are
  // skipped, and the trailing bytes shorter than one record are ignored, leaving bob, alice and
  // dave.
  std::string bytes = UtmpRecord(BOOT_TIME, "reboot", "~", "", 0) +
                      UtmpRecord(USER_PROCESS, "bob", "pts/0", "10.0.0.5", 200) +
                      UtmpRecord(USER_PROCESS, "alice", "tty1", "", 100) +
                      UtmpRecord(DEAD_PROCESS, "carol", "tty2", "", 300) +
                      UtmpRecord(USER_PROCESS, "dave", ":0", ":0", 400) + "partial record";
  std::vector<TUtmpLogin> logins = ParseUtmp(bytes);
  ASSERT_EQ(logins.size(), 3u);
  EXPECT_EQ(logins[0].User, "bob");
  EXPECT_EQ(logins[1].User, "alice");
  EXPECT_EQ(logins[1].Line, "tty1");
  EXPECT_EQ(logins[1].Pid, 100);
  EXPECT_EQ(logins[2].User, "dave");

  // A console login is on "tty" followed by digits only, on "console", or on display ":0" with an
  // empty host or host ":0". Pseudo-terminals, a remote display host, "ttyS0x" and a bare "tty"
  // are not.
  struct TCase {
    const char* line;
    const char* host;
    bool console;
  } cases[] = {{"tty1", "", true},   {"tty12", "", true},   {"console", "", true},
               {":0", "", true},     {":0", ":0", true},    {":1", "remote.example", false},
               {"pts/3", "", false}, {"ttyS0x", "", false}, {"tty", "", false}};
  for (const TCase& c : cases) {
    EXPECT_EQ(IsConsoleLogin({"u", c.line, c.host, 1}), c.console) << c.line << " " << c.host;
  }
}

TEST(LocalFactsTest, ResolverDomainAndServers) {
  // Domain is the first search entry, servers are kept in file order, and a later domain line
  // replaces the search entry ("b.example"). "search ." means no domain.
  TResolverConfig config = ParseResolvConf(
      "# generated\nsearch corp.example other.example\nnameserver 10.0.0.1\n"
      "nameserver 10.0.0.2\n");
  EXPECT_EQ(config.Domain, "corp.example");
  EXPECT_EQ(config.Servers, (std::vector<std::string>{"10.0.0.1", "10.0.0.2"}));
  EXPECT_EQ(ParseResolvConf("search a.example\ndomain b.example\n").Domain, "b.example");
  EXPECT_EQ(ParseResolvConf("search .\n").Domain, "");
}

// Text is yyyymmddHHMMSS, six microsecond digits, a sign and three offset digits, with the wall
// time shifted by the offset in minutes. 1700000000 is 22:13:20 UTC, so +060 shows 23:13:20 and
// -300 shows 17:13:20. A leap day and a time before 1970 must also convert.
TEST(LocalFactsTest, CimDateTimeText) {
  struct TCase {
    std::int64_t seconds;
    int micro;
    int offset;
    const char* expected;
  } cases[] = {
      {0, 0, 0, "19700101000000.000000+000"},
      {1700000000, 0, 60, "20231114231320.000000+060"},
      {1700000000, 250000, -300, "20231114171320.250000-300"},
      {951782400, 0, 0, "20000229000000.000000+000"},
      {-86400, 0, 0, "19691231000000.000000+000"},
      {4102444799, 0, 0, "20991231235959.000000+000"},
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(CimDateTime(c.seconds, c.micro, c.offset), c.expected) << c.seconds;
  }
  // A time too large to convert gives empty text rather than a garbled date.
  EXPECT_EQ(CimDateTime(INT64_MAX, 0, 0), "");
}

// ------------------------------------------------------------------------ service parsers

TEST(LocalServiceFactsTest, SystemctlListings) {
  // Only .service units are kept. The non-ASCII marker bytes before the failed unit are skipped,
  // while the device unit and the one-word "broken" line are dropped. Description is everything
  // after the first four fields.
  std::vector<TSystemdUnit> units = ParseSystemdUnits(
      "ssh.service loaded active running OpenBSD Secure Shell server\n"
      "\xE2\x97\x8F failed.service loaded failed failed A failed unit\n"
      "networking.service loaded active exited Raise network interfaces\n"
      "ghost.service not-found inactive dead ghost.service\n"
      "dev-sda.device loaded active plugged A disk\n"
      "broken\n");
  ASSERT_EQ(units.size(), 4u);
  EXPECT_EQ(units[0].Unit, "ssh.service");
  EXPECT_EQ(units[0].Description, "OpenBSD Secure Shell server");
  EXPECT_EQ(units[1].Unit, "failed.service");
  EXPECT_EQ(units[1].Active, "failed");
  EXPECT_EQ(units[3].Load, "not-found");

  // Template units ("getty@.service") and non-service units are dropped, leaving three. A masked
  // unit is kept with State "masked".
  std::vector<TSystemdUnitFile> files = ParseSystemdUnitFiles(
      "ssh.service enabled enabled\ngetty@.service enabled enabled\nx.socket enabled -\n"
      "cron.service masked -\n");
  ASSERT_EQ(files.size(), 3u);
  EXPECT_EQ(files[2].Unit, "cron.service");
  EXPECT_EQ(files[2].State, "masked");
}

// Only "active running" counts as Running, and "active exited" counts as Stopped. The activating
// and deactivating states become the pending states, and reloading stays Running.
TEST(LocalServiceFactsTest, StatesAndStartModes) {
  struct TState {
    const char* active;
    const char* sub;
    const char* expected;
  } states[] = {{"active", "running", "Running"},         {"active", "exited", "Stopped"},
                {"inactive", "dead", "Stopped"},          {"failed", "failed", "Stopped"},
                {"activating", "start", "Start Pending"}, {"deactivating", "stop", "Stop Pending"},
                {"reloading", "reload", "Running"}};
  for (const TState& s : states) {
    EXPECT_EQ(ServiceStateFromSystemd(s.active, s.sub), s.expected) << s.active << "/" << s.sub;
  }
  // Any enabled file state gives Auto, masked in either field gives Disabled, and everything else,
  // including static and empty, gives Manual.
  struct TMode {
    const char* fileState;
    const char* load;
    const char* expected;
  } modes[] = {{"enabled", "loaded", "Auto"},  {"disabled", "loaded", "Manual"},
               {"static", "loaded", "Manual"}, {"masked", "masked", "Disabled"},
               {"", "masked", "Disabled"},     {"", "loaded", "Manual"},
               {"enabled-runtime", "", "Auto"}};
  for (const TMode& m : modes) {
    EXPECT_EQ(StartModeFromSystemd(m.fileState, m.load), m.expected) << m.fileState;
  }
}

// Only the first ExecStart inside [Service] counts. ExecStartPre is a different key, and ExecStart
// in other sections is ignored. Leading '-', '@', '+' and '!' are stripped in any mix.
TEST(LocalServiceFactsTest, UnitFileCommandAndDescription) {
  const char* unit =
      "[Unit]\nDescription=OpenBSD Secure Shell server\n\n[Service]\n"
      "EnvironmentFile=-/etc/default/ssh\nExecStartPre=/usr/sbin/sshd -t\n"
      "ExecStart=-/usr/sbin/sshd -D $SSHD_OPTS\nExecStart=/second\n[Install]\n"
      "ExecStart=/not/here\n";
  EXPECT_EQ(UnitExecStart(unit), "/usr/sbin/sshd -D $SSHD_OPTS");
  EXPECT_EQ(UnitDescription(unit), "OpenBSD Secure Shell server");
  EXPECT_EQ(UnitExecStart("[Service]\nExecStart=@+!/bin/x a\n"), "/bin/x a");
  EXPECT_EQ(UnitExecStart("[Unit]\nExecStart=/bin/x\n"), "");
  EXPECT_EQ(UnitDescription(""), "");
}

TEST(LocalServiceFactsTest, InitScriptsAndStartLinks) {
  // Only Short-Description inside the INIT INFO block counts, with leading spaces trimmed. The one
  // after END is ignored.
  EXPECT_EQ(InitScriptDescription("#!/bin/sh\n### BEGIN INIT INFO\n# Provides: dbus\n"
                                  "# Short-Description:   D-Bus system message bus\n"
                                  "### END INIT INFO\n# Short-Description: later\n"),
            "D-Bus system message bus");
  EXPECT_EQ(InitScriptDescription("#!/bin/sh\necho\n"), "");
  // A start link is 'S', then digits, then exactly the service name. "S01sshd" names another
  // service, and "Sssh" has no digits.
  struct TCase {
    const char* entry;
    bool starts;
  } cases[] = {{"S01ssh", true}, {"S20ssh", true},   {"K01ssh", false},
               {"Sssh", false},  {"S01sshd", false}, {"S01", false}};
  for (const TCase& c : cases) EXPECT_EQ(IsStartLink(c.entry, "ssh"), c.starts) << c.entry;
}

// ------------------------------------------------------------------------- package list

const char* kDpkgStatus =
    "Package: bash\n"
    "Essential: yes\n"
    "Status: install ok installed\n"
    "Priority: required\n"
    "Installed-Size: 7164\n"
    "Maintainer: Matthias Klose <doko@debian.org>\n"
    "Architecture: amd64\n"
    "Version: 5.2.15-2+b2\n"
    "Description: GNU Bourne Again SHell\n"
    " Bash is an sh-compatible command language interpreter.\n"
    " .\n"
    " Package: not-a-package\n"
    "\n"
    "Package: removed-tool\n"
    "Status: deinstall ok config-files\n"
    "Version: 1.0\n"
    "\n"
    "Package: held-tool\n"
    "Status: hold ok installed\n"
    "Maintainer: <only@mail.example>\n"
    "Version: 2.0\n"
    "\n"
    "Package: broken-tool\n"
    "Status: install reinstreq half-installed\n"
    "Version: 3.0\n"
    "\n"
    "Package: libc6\n"
    "Status: install ok installed\n"
    "Architecture: amd64\n"
    "Version: 2.36-9\n"
    "\n"
    "Package: libc6\n"
    "Status: install ok installed\n"
    "Architecture: i386\n"
    "Version: 2.36-9\n";

TEST(LocalPackageListTest, OnlyInstalledPackagesAreListed) {
  // A package is kept when its status ends "ok installed", a held one included; removed and
  // half-installed packages are dropped. The indented " Package:" line continues Description and
  // is not a new package.
  std::vector<TDebPackage> packages = ParseDpkgStatus(kDpkgStatus);
  std::vector<std::string> names;
  for (const TDebPackage& package : packages) names.push_back(package.Name);
  EXPECT_EQ(names, (std::vector<std::string>{"bash", "held-tool", "libc6", "libc6"}));
  EXPECT_EQ(packages[0].Version, "5.2.15-2+b2");
  EXPECT_EQ(packages[0].Maintainer, "Matthias Klose <doko@debian.org>");
  EXPECT_EQ(packages[0].InstalledSizeKb, 7164);
  // A package with no Installed-Size field gives -1.
  EXPECT_EQ(packages[1].InstalledSizeKb, -1);
  // The architecture is appended only to a name that appears more than once, so the two libc6
  // entries get distinct keys.
  EXPECT_EQ(PackageKeyNames(packages),
            (std::vector<std::string>{"bash", "held-tool", "libc6:amd64", "libc6:i386"}));
  EXPECT_TRUE(ParseDpkgStatus("").empty());
  // Fields with no Package line give no package.
  EXPECT_TRUE(ParseDpkgStatus("Status: install ok installed\n").empty());
}

TEST(LocalPackageListTest, PublisherIsTheMaintainerWithoutAddress) {
  // The publisher is the text before the address. When only an address is given, it is returned
  // without its angle brackets.
  EXPECT_EQ(PublisherFromMaintainer("GNU Libc Maintainers <debian-glibc@lists.debian.org>"),
            "GNU Libc Maintainers");
  EXPECT_EQ(PublisherFromMaintainer("<only@mail.example>"), "only@mail.example");
  EXPECT_EQ(PublisherFromMaintainer("Plain Name"), "Plain Name");
  EXPECT_EQ(PublisherFromMaintainer(""), "");
}

TEST(LocalUninstallViewTest, KeysLeadingToTheEntriesAndTheEntries) {
  std::vector<TDebPackage> packages = ParseDpkgStatus(kDpkgStatus);
  // Only the first of the four texts shows up below, as the InstallDate value.
  TUninstallView view(PackageUninstallEntries(packages, {"20240102", "", "", ""}));
  // Splits a registry path at backslashes into the segment list the view takes.
  auto split = [](const std::string& path) {
    std::vector<std::string> segments;
    std::stringstream in(path);
    for (std::string part; std::getline(in, part, '\\');) segments.push_back(part);
    return segments;
  };
  // The view is a tree of keys leading to the entries, and names match whatever their case
  // ("software", "BASH"). The 32-bit Uninstall key exists but is empty. An entry key has an empty
  // list of subkeys, and an unknown path gives nullopt.
  EXPECT_EQ(view.SubKeys({}), (std::vector<std::string>{"SOFTWARE"}));
  EXPECT_EQ(view.SubKeys(split("software")),
            (std::vector<std::string>{"Microsoft", "Wow6432Node"}));
  EXPECT_EQ(view.SubKeys(split(kUninstall)),
            (std::vector<std::string>{"bash", "held-tool", "libc6:amd64", "libc6:i386"}));
  EXPECT_EQ(view.SubKeys(split("SOFTWARE\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\"
                               "Uninstall")),
            std::vector<std::string>{});
  EXPECT_EQ(view.SubKeys(split(kUninstall + "\\BASH")), std::vector<std::string>{});
  EXPECT_EQ(view.SubKeys(split(kUninstall + "\\zsh")), std::nullopt);
  EXPECT_EQ(view.SubKeys(split("SOFTWARE\\Classes")), std::nullopt);

  // Values sit only on entry keys and come in a fixed order. Publisher is the maintainer without
  // the address, and EstimatedSize is the installed size in kB as a DWORD. An intermediate key has
  // an empty list, and a deeper or unknown key gives nullptr.
  const std::vector<TViewValue>* bash = view.Values(split(kUninstall + "\\Bash"));
  ASSERT_NE(bash, nullptr);
  std::vector<std::string> names;
  for (const TViewValue& value : *bash) names.push_back(value.Name);
  EXPECT_EQ(names, (std::vector<std::string>{"DisplayName", "DisplayVersion", "Publisher",
                                             "InstallDate", "EstimatedSize"}));
  EXPECT_EQ((*bash)[1].Value, RegStringValue("5.2.15-2+b2"));
  EXPECT_EQ((*bash)[2].Value, RegStringValue("Matthias Klose"));
  EXPECT_EQ((*bash)[3].Value, RegStringValue("20240102"));
  EXPECT_EQ((*bash)[4].Value, RegDWordValue(7164));
  ASSERT_NE(view.Values(split(kUninstall)), nullptr);
  EXPECT_TRUE(view.Values(split(kUninstall))->empty());
  EXPECT_EQ(view.Values(split(kUninstall + "\\zsh")), nullptr);
  EXPECT_EQ(view.Values(split(kUninstall + "\\bash\\deeper")), nullptr);
}

TEST(LocalUninstallViewTest, ThirtyTwoBitViewIsRedirected) {
  using TPath = std::vector<std::string>;
  // The 32-bit view inserts Wow6432Node after a leading SOFTWARE segment of any case, unless it is
  // already the second segment. Other hives and the 64-bit and default views pass through
  // unchanged.
  EXPECT_EQ(RegistryViewPath(TRegProvArch::Bits32, {"Software", "Microsoft"}),
            (TPath{"Software", "Wow6432Node", "Microsoft"}));
  EXPECT_EQ(RegistryViewPath(TRegProvArch::Bits32, {"SOFTWARE"}),
            (TPath{"SOFTWARE", "Wow6432Node"}));
  EXPECT_EQ(RegistryViewPath(TRegProvArch::Bits32, {"SOFTWARE", "wow6432node", "X"}),
            (TPath{"SOFTWARE", "wow6432node", "X"}));
  EXPECT_EQ(RegistryViewPath(TRegProvArch::Bits32, {"SYSTEM", "Setup"}),
            (TPath{"SYSTEM", "Setup"}));
  EXPECT_EQ(RegistryViewPath(TRegProvArch::Bits64, {"SOFTWARE", "Microsoft"}),
            (TPath{"SOFTWARE", "Microsoft"}));
  EXPECT_EQ(RegistryViewPath(TRegProvArch::Default, {"SOFTWARE"}), (TPath{"SOFTWARE"}));
}

// --------------------------------------------------------------- bounded reads and tools

TEST(LocalReaderTest, ReadsAreBoundedAndNeverRaise) {
  TTempDir dir;
  std::filesystem::path file = dir.Path() / "big";
  WriteWholeFile(file, std::string(10000, 'x'));
  // The limit cuts the read at 100 bytes, and without a limit the whole file is read. A missing
  // file or a folder gives nullopt rather than an exception.
  EXPECT_EQ(ReadLocalFile(file, 100), std::string(100, 'x'));
  EXPECT_EQ(ReadLocalFile(file)->size(), 10000u);
  EXPECT_EQ(ReadLocalFile(dir.Path() / "missing"), std::nullopt);
  EXPECT_EQ(ReadLocalFile(dir.Path()), std::nullopt);  // a folder
  WriteWholeFile(dir.Path() / "attr", "  value \nsecond line\n");
  // An attribute is the first line with spaces trimmed. A line that is blank after trimming gives
  // nullopt.
  EXPECT_EQ(ReadLocalAttribute(dir.Path() / "attr"), "value");
  WriteWholeFile(dir.Path() / "blank", " \n");
  EXPECT_EQ(ReadLocalAttribute(dir.Path() / "blank"), std::nullopt);
  // /proc files report a size of 0 and must still be read to their end.
  EXPECT_NE(ReadLocalFile("/proc/self/status").value_or("").find("Pid:"), std::string::npos);
}

TEST(LocalProcessCaptureTest, OutputOfACompletedRunOnly) {
  // The output comes back exactly as printed, trailing newline included.
  EXPECT_EQ(CaptureProgramOutput("/bin/echo", {"hello", "two words"}), "hello two words\n");
  // An argument is passed as it is, never through a shell.
  EXPECT_EQ(CaptureProgramOutput("/bin/echo", {"$HOME;"}), "$HOME;\n");
  // A successful run with no output gives an empty string, while a non-zero exit or a program that
  // cannot start gives nullopt.
  EXPECT_EQ(CaptureProgramOutput("/bin/true", {}), "");
  EXPECT_EQ(CaptureProgramOutput("/bin/false", {}), std::nullopt);
  EXPECT_EQ(CaptureProgramOutput("/no/such/program", {}), std::nullopt);
  // A tool that floods its output is stopped.
  TCaptureLimits small;
  small.MaxOutput = 1000;
  // Past the output cap the result is nullopt, not a cut-off text.
  EXPECT_EQ(CaptureProgramOutput("/usr/bin/yes", {}, small), std::nullopt);
  // A tool that does not end in time is stopped.
  TCaptureLimits quick;
  quick.Timeout = std::chrono::milliseconds(100);
  EXPECT_EQ(CaptureProgramOutput("/bin/sleep", {"30"}, quick), std::nullopt);
}

// ----------------------------------------------------------- the classes on this machine

class LocalClassTest : public ::testing::Test {
 protected:
  // Every class looked up here must be known, and every object passes CheckShape, so each class
  // test also checks value shapes.
  std::vector<TWmiObject> Instances(const std::string& className) {
    bool known = false;
    std::vector<TWmiObject> objects = LocalWmiClass(className, known);
    EXPECT_TRUE(known) << className;
    for (const TWmiObject& object : objects) CheckShape(object);
    return objects;
  }

  // Every value carries its class's declared shape: arrays hold items of their own type, nulls
  // hold nothing, and 64-bit numbers are decimal texts.
  static void CheckShape(const TWmiObject& object) {
    for (const TWmiProperty& property : object.Properties) {
      const TWmiValue& value = property.Value;
      if (value.IsNull) {
        EXPECT_TRUE(value.Items.empty() && value.Text.empty()) << property.Name;
        continue;
      }
      for (const TWmiValue& item : value.Items) EXPECT_EQ(item.Type, value.Type) << property.Name;
      // Only scalar UInt64 values must be non-empty digit strings; UInt64 arrays are checked only
      // for item type.
      if (!value.IsArray && value.Type == TCimType::UInt64) {
        EXPECT_FALSE(value.Text.empty()) << property.Name;
        EXPECT_EQ(value.Text.find_first_not_of("0123456789"), std::string::npos)
            << property.Name << " = " << value.Text;
      }
    }
  }

  // A missing property is a non-fatal failure. Get then returns a shared default value, so the
  // caller's checks go on without a null reference.
  static const TWmiValue& Get(const TWmiObject& object, const std::string& name) {
    const TWmiProperty* property = object.Find(name);
    if (property == nullptr) {
      ADD_FAILURE() << object.ClassName << " has no " << name;
      static const TWmiValue kMissing;
      return kMissing;
    }
    return property->Value;
  }

  // Reads /proc/meminfo directly, so the classes are compared with a reading that does not go
  // through the code under test.
  static std::uint64_t MemTotalKb() {
    std::ifstream in("/proc/meminfo");
    for (std::string line; std::getline(in, line);) {
      unsigned long long kb = 0;
      if (std::sscanf(line.c_str(), "MemTotal: %llu kB", &kb) == 1) return kb;
    }
    ADD_FAILURE() << "no MemTotal";
    return 0;
  }

  // Seconds since 1970 of a CIM date-time text.
  static std::int64_t UnixOfCim(const std::string& text) {
    tm parts{};
    int micro = 0;
    char sign = '+';
    int offset = 0;
    if (std::sscanf(text.c_str(), "%4d%2d%2d%2d%2d%2d.%6d%c%3d", &parts.tm_year, &parts.tm_mon,
                    &parts.tm_mday, &parts.tm_hour, &parts.tm_min, &parts.tm_sec, &micro, &sign,
                    &offset) != 9) {
      ADD_FAILURE() << "not a CIM date-time: " << text;
      return 0;
    }
    // tm counts years from 1900 and months from 0.
    parts.tm_year -= 1900;
    parts.tm_mon -= 1;
    return static_cast<std::int64_t>(timegm(&parts)) - (sign == '-' ? -offset : offset) * 60;
  }

  // Declared before root_, so the folder exists when root_ is built from its path, and root_ is
  // destroyed first.
  TTempDir dir_;
  // Each test sees an empty machine root, so no registry values are recorded unless the test
  // writes them.
  TScopedEnv root_{"QUENLAR_MACHINE_ROOT", dir_.Path().string()};
};

TEST_F(LocalClassTest, UnknownClassIsNotKnown) {
  bool known = true;
  // An unknown class gives no objects and sets known to false. The next line shows that class
  // names match whatever their case.
  EXPECT_TRUE(LocalWmiClass("Win32_Bogus", known).empty());
  EXPECT_FALSE(known);
  EXPECT_EQ(Instances("win32_COMPUTERSYSTEM").size(), 1u);
}

TEST_F(LocalClassTest, ComputerSystemIsThisServer) {
  std::vector<TWmiObject> systems = Instances("Win32_ComputerSystem");
  ASSERT_EQ(systems.size(), 1u);
  const TWmiObject& system = systems[0];
  char host[256] = {};
  // Passing size - 1 keeps a terminating zero even when the name fills the buffer. The name is
  // then cut at the first dot to get the short name.
  ASSERT_EQ(gethostname(host, sizeof host - 1), 0);
  std::string name(host);
  name = name.substr(0, name.find('.'));
  EXPECT_EQ(Get(system, "Name").Text, name);
  EXPECT_TRUE(system.Find("Name")->Key);

  const TWmiValue& memory = Get(system, "TotalPhysicalMemory");
  EXPECT_EQ(memory.Type, TCimType::UInt64);
  // TotalPhysicalMemory is in bytes, MemTotal in kB times 1024, held as decimal text like every
  // UInt64.
  EXPECT_EQ(memory.Text, std::to_string(MemTotalKb() * 1024));

  const TWmiValue& roles = Get(system, "Roles");
  ASSERT_TRUE(roles.IsArray);
  std::set<std::string> roleNames;
  for (const TWmiValue& role : roles.Items) roleNames.insert(role.Text);
  EXPECT_TRUE(roleNames.contains("LM_Server"));
  EXPECT_TRUE(roleNames.contains("Server_NT"));

  const TWmiValue& user = Get(system, "UserName");
  // UserName may be null. When set, it starts with the short host name and a backslash.
  if (!user.IsNull) {
    EXPECT_EQ(user.Text.rfind(name + "\\", 0), 0u) << user.Text;
  }
  EXPECT_GE(Get(system, "NumberOfProcessors").Int, 1);
  EXPECT_FALSE(Get(system, "PartOfDomain").Bool);
}

TEST_F(LocalClassTest, OperatingSystemFromKernelAndBootTime) {
  std::vector<TWmiObject> systems = Instances("Win32_OperatingSystem");
  ASSERT_EQ(systems.size(), 1u);
  const TWmiObject& os = systems[0];

  std::string stat = ReadWholeFile("/proc/stat");
  // The search includes the newline, so only a line starting with btime matches; +7 skips "\nbtime
  // ".
  std::size_t at = stat.find("\nbtime ");
  ASSERT_NE(at, std::string::npos);
  std::int64_t btime = std::stoll(stat.substr(at + 7));
  const TWmiValue& boot = Get(os, "LastBootUpTime");
  ASSERT_EQ(boot.Type, TCimType::DateTime);
  ASSERT_FALSE(boot.IsNull);
  // LastBootUpTime must be within one second of btime.
  EXPECT_LE(std::llabs(UnixOfCim(boot.Text) - btime), 1) << boot.Text;

  utsname names{};
  ASSERT_EQ(uname(&names), 0);
  int major = 0;
  int minor = 0;
  int patch = 0;
  // Numbers missing from the release stay 0, as in ParseKernelRelease. For example,
  // "6.1.0-18-amd64" gives Version "6.1.0" and BuildNumber "0".
  std::sscanf(names.release, "%d.%d.%d", &major, &minor, &patch);
  EXPECT_EQ(Get(os, "Version").Text,
            std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(patch));
  EXPECT_EQ(Get(os, "BuildNumber").Text, std::to_string(patch));
  EXPECT_EQ(Get(os, "OSType").Int, 18);
  // TotalVisibleMemorySize is in kB, unlike TotalPhysicalMemory's bytes.
  EXPECT_EQ(Get(os, "TotalVisibleMemorySize").Text, std::to_string(MemTotalKb()));
  EXPECT_EQ(Get(os, "CSDVersion").Text, "");

  std::string osRelease = ReadWholeFile("/etc/os-release");
  // Checked only when os-release has a double-quoted PRETTY_NAME, since 13 is the length of
  // PRETTY_NAME and its opening quote.
  if (std::size_t pretty = osRelease.find("PRETTY_NAME=\""); pretty != std::string::npos) {
    std::size_t start = pretty + 13;
    EXPECT_EQ(Get(os, "Caption").Text, osRelease.substr(start, osRelease.find('"', start) - start));
  }
  // Nobody recorded an owner in this machine root's registry.
  EXPECT_TRUE(Get(os, "RegisteredUser").IsNull);
}

TEST_F(LocalClassTest, OperatingSystemOwnerFromTheLocalRegistry) {
  // Writes into this fixture's machine root, which the class reads: RegisteredOwner as
  // RegisteredUser and RegisteredOrganization as Organization.
  TRegistry registry(TRootKey::LocalMachine);
  ASSERT_TRUE(registry.OpenKey("SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion", true));
  registry.WriteString("RegisteredOwner", "Lab Admin");
  registry.WriteString("RegisteredOrganization", "Quenlar Lab");
  std::vector<TWmiObject> systems = Instances("Win32_OperatingSystem");
  ASSERT_EQ(systems.size(), 1u);
  EXPECT_EQ(Get(systems[0], "RegisteredUser").Text, "Lab Admin");
  EXPECT_EQ(Get(systems[0], "Organization").Text, "Quenlar Lab");
}

TEST_F(LocalClassTest, RootFileSystemIsDriveC) {
  std::vector<TWmiObject> disks = Instances("Win32_LogicalDisk");
  ASSERT_FALSE(disks.empty());
  // The root is the first drive and gets index 0, so it is C:. VolumeName holds the mount point.
  const TWmiObject& c = disks[0];
  EXPECT_EQ(Get(c, "DeviceID").Text, "C:");
  EXPECT_EQ(Get(c, "VolumeName").Text, "/");
  struct statvfs info {};
  ASSERT_EQ(statvfs("/", &info), 0);
  // Size is the total block count times the fragment size from statvfs, so the class must compute
  // it the same way.
  EXPECT_EQ(Get(c, "Size").Text,
            std::to_string(static_cast<std::uint64_t>(info.f_blocks) * info.f_frsize));
  EXPECT_EQ(Get(c, "DriveType").Type, TCimType::UInt32);
  std::set<std::string> letters;
  for (const TWmiObject& disk : disks) {
    std::string fs = Get(disk, "FileSystem").Text;
    EXPECT_FALSE(fs == "proc" || fs == "sysfs" || fs == "tmpfs" || fs.starts_with("cgroup"))
        << Get(disk, "VolumeName").Text << " " << fs;
    // insert reports false for a repeated letter, so each disk needs its own DeviceID.
    EXPECT_TRUE(letters.insert(Get(disk, "DeviceID").Text).second);
  }
}

TEST_F(LocalClassTest, ProcessorsMatchCpuInfo) {
  std::vector<TWmiObject> processors = Instances("Win32_Processor");
  ASSERT_GE(processors.size(), 1u);
  std::string cpuinfo = ReadWholeFile("/proc/cpuinfo");
  int logical = 0;
  std::string modelName;
  std::istringstream in(cpuinfo);
  for (std::string line; std::getline(in, line);) {
    // Counts lines starting with "processor", one per block. The sum over all packages must equal
    // it.
    if (line.rfind("processor", 0) == 0) ++logical;
    // The name comes from the first block, after the ": " that follows the key.
    if (line.rfind("model name", 0) == 0 && modelName.empty())
      modelName = line.substr(line.find(':') + 2);
  }
  std::int64_t counted = 0;
  for (std::size_t i = 0; i < processors.size(); ++i) {
    // DeviceIDs are CPU0, CPU1 and so on, in package order.
    EXPECT_EQ(Get(processors[i], "DeviceID").Text, "CPU" + std::to_string(i));
    counted += Get(processors[i], "NumberOfLogicalProcessors").Int;
    EXPECT_GE(Get(processors[i], "NumberOfCores").Int, 1);
  }
  EXPECT_EQ(counted, logical);
  if (!modelName.empty()) {
    EXPECT_EQ(Get(processors[0], "Name").Text, modelName);
  }
  utsname names{};
  ASSERT_EQ(uname(&names), 0);
  // Architecture and AddressWidth are checked only on x86_64 hosts.
  if (std::string(names.machine) == "x86_64") {
    EXPECT_EQ(Get(processors[0], "Architecture").Int, 9);
    EXPECT_EQ(Get(processors[0], "AddressWidth").Int, 64);
  }
}

TEST_F(LocalClassTest, NetworkAdaptersOfTheIpv4Interfaces) {
  std::set<std::string> expected;
  std::set<std::string> loopbacks;
  ifaddrs* list = nullptr;
  ASSERT_EQ(getifaddrs(&list), 0);
  for (ifaddrs* entry = list; entry != nullptr; entry = entry->ifa_next) {
    if (entry->ifa_addr == nullptr || entry->ifa_addr->sa_family != AF_INET) continue;
    // The sets hold names, so an interface with several IPv4 addresses counts once. The class must
    // give one adapter per interface.
    expected.insert(entry->ifa_name);
    if ((entry->ifa_flags & IFF_LOOPBACK) != 0) loopbacks.insert(entry->ifa_name);
  }
  freeifaddrs(list);

  std::vector<TWmiObject> adapters = Instances("Win32_NetworkAdapterConfiguration");
  EXPECT_EQ(adapters.size(), expected.size());
  for (const TWmiObject& adapter : adapters) {
    std::string description = Get(adapter, "Description").Text;
    const TWmiValue& addresses = Get(adapter, "IPAddress");
    ASSERT_TRUE(addresses.IsArray);
    // Every adapter has at least one address, and the first must be valid dotted IPv4. The subnet
    // list has one entry per address.
    ASSERT_FALSE(addresses.Items.empty());
    in_addr parsed{};
    EXPECT_EQ(inet_pton(AF_INET, addresses.Items[0].Text.c_str(), &parsed), 1)
        << addresses.Items[0].Text;
    EXPECT_EQ(Get(adapter, "IPSubnet").Items.size(), addresses.Items.size());
    bool loopback = description.find("Loopback") != std::string::npos;
    EXPECT_EQ(Get(adapter, "IPEnabled").Bool, !loopback) << description;
    const TWmiValue& mac = Get(adapter, "MACAddress");
    if (!mac.IsNull) {
      ASSERT_EQ(mac.Text.size(), 17u);
      // A MAC is 17 characters of digits, upper-case hex letters and colons. It may also be null.
      for (char c : mac.Text) EXPECT_TRUE(c == ':' || std::isdigit(c) || (c >= 'A' && c <= 'F'));
    }
  }
  std::size_t loopbackRows = 0;
  for (const TWmiObject& adapter : adapters)
    if (!Get(adapter, "IPEnabled").Bool) ++loopbackRows;
  EXPECT_EQ(loopbackRows, loopbacks.size());
}

TEST_F(LocalClassTest, EnclosureAndProduct) {
  std::vector<TWmiObject> enclosures = Instances("Win32_SystemEnclosure");
  ASSERT_EQ(enclosures.size(), 1u);
  const TWmiValue& chassis = Get(enclosures[0], "ChassisTypes");
  ASSERT_TRUE(chassis.IsArray);
  EXPECT_EQ(chassis.Type, TCimType::UInt16);
  ASSERT_EQ(chassis.Items.size(), 1u);
  std::optional<std::string> dmi = ReadLocalAttribute("/sys/class/dmi/id/chassis_type");
  // ChassisTypes is a one-item UInt16 array holding chassis_type, or 2 when that attribute cannot
  // be read.
  EXPECT_EQ(chassis.Items[0].Int, dmi ? std::stoll(*dmi) : 2);

  std::vector<TWmiObject> products = Instances("Win32_ComputerSystemProduct");
  ASSERT_EQ(products.size(), 1u);
  std::optional<std::string> name = ReadLocalAttribute("/sys/class/dmi/id/product_name");
  // The product Name is null exactly when product_name cannot be read.
  EXPECT_EQ(Get(products[0], "Name").IsNull, !name.has_value());
}

TEST_F(LocalClassTest, ServicesOfTheInitSystem) {
  std::vector<TWmiObject> services = Instances("Win32_Service");
  std::set<std::string> states = {"Running", "Stopped", "Start Pending", "Stop Pending"};
  std::set<std::string> names;
  for (const TWmiObject& service : services) {
    std::string state = Get(service, "State").Text;
    EXPECT_TRUE(states.contains(state)) << state;
    // Started must be true exactly when State is Running. names must never repeat.
    EXPECT_EQ(Get(service, "Started").Bool, state == "Running");
    std::string mode = Get(service, "StartMode").Text;
    EXPECT_TRUE(mode == "Auto" || mode == "Manual" || mode == "Disabled") << mode;
    EXPECT_TRUE(names.insert(Get(service, "Name").Text).second);
  }
  std::error_code ec;
  // The error_code overload returns false instead of throwing, and on a systemd host the list is
  // not compared with the scripts.
  if (std::filesystem::exists("/run/systemd/system", ec)) return;
  // Without systemd the services are the init scripts.
  std::set<std::string> scripts;
  // With ec, a missing /etc/init.d gives no entries instead of an exception. The four helper names
  // and scripts that cannot be run are left out.
  for (const auto& entry : std::filesystem::directory_iterator("/etc/init.d", ec)) {
    std::string name = entry.path().filename().string();
    if (name != "README" && name != "skeleton" && name != "rc" && name != "rcS" &&
        access(entry.path().c_str(), X_OK) == 0)
      scripts.insert(name);
  }
  EXPECT_EQ(names, scripts);
}

// --------------------------------------------------------------------- registry provider

class LocalRegistryProviderTest : public ::testing::Test {
 protected:
  // Writes into this fixture's own machine root: MyApp with one value of each type, a bash key
  // that matches a package name, and an empty key.
  void SetUp() override {
    TRegistry machine(TRootKey::LocalMachine);
    ASSERT_TRUE(machine.OpenKey(kUninstall + "\\MyApp", true));
    machine.WriteString("DisplayName", "My App");
    machine.WriteInteger("Count", 42);
    machine.WriteExpandString("Home", "%QUENLAR_TEST_HOME%\\bin;%NOT_SET_ANYWHERE%");
    machine.WriteBinaryData("Blob", {1, 2, 0, 255});
    // The explicit length keeps the embedded zeros that a C string would stop at. The final double
    // zero ends the list.
    std::string multi("one\0two\0\0", 9);
    machine.WriteValue(
        "List", {TRegDataType::MultiString, std::vector<std::uint8_t>(multi.begin(), multi.end())});
    // These keys are read back below directly under Uninstall and SOFTWARE.
    ASSERT_TRUE(machine.OpenKey("\\" + kUninstall + "\\bash", true));
    machine.WriteString("DisplayName", "Bash From The Hive");
    ASSERT_TRUE(machine.OpenKey("\\SOFTWARE\\Empty", true));
  }

  static std::vector<std::string> NamesOf(const TRegProvResult& result) { return result.Names; }

  TTempDir dir_;
  TScopedEnv root_{"QUENLAR_MACHINE_ROOT", dir_.Path().string()};
  // Gives Home a variable to expand. NOT_SET_ANYWHERE stays as written.
  TScopedEnv home_{"QUENLAR_TEST_HOME", "/opt/app"};
};

TEST_F(LocalRegistryProviderTest, TypedReadsAndTheirFailures) {
  std::shared_ptr<TStdRegProv> provider = LocalRegistryProvider(TRegProvArch::Bits64);
  std::string key = kUninstall + "\\myapp";

  // Key and value names match whatever their case ("myapp", "displayname").
  TRegProvResult text = provider->GetStringValue(kHklm, key, "displayname");
  EXPECT_EQ(text.ReturnValue, 0u);
  EXPECT_TRUE(text.HasValue);
  EXPECT_EQ(text.Text, "My App");

  TRegProvResult number = provider->GetDWORDValue(kHklm, key, "Count");
  EXPECT_EQ(number.ReturnValue, 0u);
  EXPECT_EQ(number.DWord, 42u);

  TRegProvResult expanded = provider->GetExpandedStringValue(kHklm, key, "Home");
  // Only set variables are expanded, while a plain string read returns the raw text.
  EXPECT_EQ(expanded.Text, "/opt/app\\bin;%NOT_SET_ANYWHERE%");
  EXPECT_EQ(provider->GetStringValue(kHklm, key, "Home").Text,
            "%QUENLAR_TEST_HOME%\\bin;%NOT_SET_ANYWHERE%");

  EXPECT_EQ(provider->GetBinaryValue(kHklm, key, "Blob").Bytes,
            (std::vector<std::uint8_t>{1, 2, 0, 255}));
  // The terminating empty string gives no extra item.
  EXPECT_EQ(provider->GetMultiStringValue(kHklm, key, "List").Texts,
            (std::vector<std::string>{"one", "two"}));

  // Every call runs while failures is built. A type mismatch answers 1, a missing value or key 2,
  // and an unknown hive handle 6. Each failure has no value and empty Text.
  struct TFailure {
    const char* what;
    TRegProvResult result;
    std::uint32_t code;
  } failures[] = {
      {"string read of a number", provider->GetStringValue(kHklm, key, "Count"), 1},
      {"number read of a string", provider->GetDWORDValue(kHklm, key, "DisplayName"), 1},
      {"binary read of a string", provider->GetBinaryValue(kHklm, key, "DisplayName"), 1},
      {"multi-string read of a string", provider->GetMultiStringValue(kHklm, key, "DisplayName"),
       1},
      {"missing value", provider->GetStringValue(kHklm, key, "Nope"), 2},
      {"missing key", provider->GetStringValue(kHklm, key + "\\Deeper", "DisplayName"), 2},
      {"missing key listing", provider->EnumKey(kHklm, "SOFTWARE\\Nowhere"), 2},
      {"missing key values", provider->EnumValues(kHklm, "SOFTWARE\\Nowhere"), 2},
      {"not a predefined key", provider->EnumKey(0x80000009, "SOFTWARE"), 6},
  };
  for (const TFailure& failure : failures) {
    EXPECT_EQ(failure.result.ReturnValue, failure.code) << failure.what;
    EXPECT_FALSE(failure.result.HasValue) << failure.what;
    EXPECT_TRUE(failure.result.Text.empty()) << failure.what;
  }
}

TEST_F(LocalRegistryProviderTest, EnumValuesNamesAndTypes) {
  std::shared_ptr<TStdRegProv> provider = LocalRegistryProvider(TRegProvArch::Default);
  // Names come back in write order. Types follow the kinds written: string 1, DWORD 4, expand
  // string 2, binary 3, multi-string 7.
  TRegProvResult values = provider->EnumValues(kHklm, kUninstall + "\\MyApp");
  EXPECT_EQ(values.ReturnValue, 0u);
  EXPECT_EQ(values.Names,
            (std::vector<std::string>{"DisplayName", "Count", "Home", "Blob", "List"}));
  EXPECT_EQ(values.Types, (std::vector<std::int32_t>{1, 4, 2, 3, 7}));

  TRegProvResult empty = provider->EnumValues(kHklm, "SOFTWARE\\Empty");
  // An existing key with no values succeeds with empty lists, not an error.
  EXPECT_EQ(empty.ReturnValue, 0u);
  EXPECT_TRUE(empty.Names.empty());
  EXPECT_TRUE(empty.Types.empty());
}

TEST_F(LocalRegistryProviderTest, UserHivesByHandle) {
  TRegistry alice(TRootKey::Users);
  // Under Users the first segment is the user name, and the current user's hive is separate. A
  // user with no keys (bob) answers 2.
  ASSERT_TRUE(alice.OpenKey("alice\\Software\\Tool", true));
  alice.WriteString("Color", "blue");
  TRegistry self(TRootKey::CurrentUser);
  ASSERT_TRUE(self.OpenKey("Software\\Mine", true));
  self.WriteInteger("Level", 7);

  std::shared_ptr<TStdRegProv> provider = LocalRegistryProvider(TRegProvArch::Bits64);
  EXPECT_EQ(provider->GetStringValue(kHku, "alice\\Software\\Tool", "Color").Text, "blue");
  EXPECT_EQ(provider->GetDWORDValue(kHkcu, "Software\\Mine", "Level").DWord, 7u);
  EXPECT_EQ(provider->GetStringValue(kHku, "bob\\Software\\Tool", "Color").ReturnValue, 2u);
  // The package view belongs to the machine hive only.
  EXPECT_EQ(provider->EnumKey(kHkcu, kUninstall).ReturnValue, 2u);
}

TEST_F(LocalRegistryProviderTest, DamagedHiveIsAFailureNotAnEmptyAnswer) {
  // Written after SetUp, this replaces the machine hive file with text that is not a hive.
  WriteWholeFile(dir_.Path() / "registry" / "HKEY_LOCAL_MACHINE.reg", "not a hive\n[[[\n");
  std::shared_ptr<TStdRegProv> provider = LocalRegistryProvider(TRegProvArch::Bits64);
  TRegProvResult listing = provider->EnumKey(kHklm, kUninstall);
  // The provider must report the damaged hive as a failure, not fall back to an empty or
  // package-only listing.
  EXPECT_NE(listing.ReturnValue, 0u);
  EXPECT_FALSE(listing.HasValue);
  // MyApp existed before the damage, so its read must fail too.
  EXPECT_NE(provider->GetStringValue(kHklm, kUninstall + "\\MyApp", "DisplayName").ReturnValue, 0u);
}

TEST_F(LocalRegistryProviderTest, ThirtyTwoBitUninstallKeyIsEmpty) {
  std::shared_ptr<TStdRegProv> provider = LocalRegistryProvider(TRegProvArch::Bits32);
  // The 32-bit view redirects to the Wow6432Node path, which SetUp never wrote. The listing still
  // succeeds empty, and MyApp answers 2 because it sits only on the 64-bit path.
  TRegProvResult listing = provider->EnumKey(kHklm, kUninstall);
  EXPECT_EQ(listing.ReturnValue, 0u);
  EXPECT_TRUE(listing.Names.empty());
  EXPECT_EQ(provider->GetStringValue(kHklm, kUninstall + "\\MyApp", "DisplayName").ReturnValue, 2u);

  // A 32-bit program recorded in the hive shows in that view.
  TRegistry machine(TRootKey::LocalMachine);
  ASSERT_TRUE(machine.OpenKey(
      "SOFTWARE\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Old32", true));
  machine.WriteString("DisplayName", "Old 32-bit Tool");
  // The hive key under Wow6432Node appears through the unredirected path once written.
  EXPECT_EQ(NamesOf(provider->EnumKey(kHklm, kUninstall)), (std::vector<std::string>{"Old32"}));
  EXPECT_EQ(provider->GetStringValue(kHklm, kUninstall + "\\Old32", "DisplayName").Text,
            "Old 32-bit Tool");
}

// The package view against this machine's own package database.
TEST_F(LocalRegistryProviderTest, InstalledPackagesAreUninstallEntries) {
  std::optional<std::string> version =
      CaptureProgramOutput("/usr/bin/dpkg-query", {"-W", "-f=${Version}", "coreutils"});
  // Skipped when dpkg-query is missing or coreutils has no version.
  if (!version || version->empty()) GTEST_SKIP() << "no Debian package database";

  std::shared_ptr<TStdRegProv> provider = LocalRegistryProvider(TRegProvArch::Bits64);
  TRegProvResult listing = provider->EnumKey(kHklm, kUninstall);
  ASSERT_EQ(listing.ReturnValue, 0u);
  std::vector<std::string> names = listing.Names;
  EXPECT_NE(std::find(names.begin(), names.end(), "coreutils"), names.end());
  EXPECT_NE(std::find(names.begin(), names.end(), "MyApp"), names.end());
  // The package that also has a hive key is listed once.
  EXPECT_EQ(std::count(names.begin(), names.end(), "bash"), 1);
  // A strict order under CompareText also rules out any name appearing twice.
  for (std::size_t i = 1; i < names.size(); ++i)
    EXPECT_LT(CompareText(names[i - 1], names[i]), 0) << names[i - 1] << " / " << names[i];

  std::string key = kUninstall + "\\coreutils";
  EXPECT_EQ(provider->GetStringValue(kHklm, key, "DisplayName").Text, "coreutils");
  EXPECT_EQ(provider->GetStringValue(kHklm, key, "DisplayVersion").Text, *version);
  std::string publisher = provider->GetStringValue(kHklm, key, "Publisher").Text;
  EXPECT_FALSE(publisher.empty());
  EXPECT_EQ(publisher.find('<'), std::string::npos);
  TRegProvResult date = provider->GetStringValue(kHklm, key, "InstallDate");
  ASSERT_EQ(date.ReturnValue, 0u);
  // InstallDate is exactly eight digits.
  EXPECT_EQ(date.Text.size(), 8u);
  EXPECT_EQ(date.Text.find_first_not_of("0123456789"), std::string::npos);

  // Values in the hive win; the package view fills in the rest.
  std::string bash = kUninstall + "\\bash";
  EXPECT_EQ(provider->GetStringValue(kHklm, bash, "DisplayName").Text, "Bash From The Hive");
  std::optional<std::string> bashVersion =
      CaptureProgramOutput("/usr/bin/dpkg-query", {"-W", "-f=${Version}", "bash"});
  ASSERT_TRUE(bashVersion.has_value());
  // bash has no DisplayVersion in the hive, so the value comes from the package view.
  EXPECT_EQ(provider->GetStringValue(kHklm, bash, "DisplayVersion").Text, *bashVersion);
  TRegProvResult values = provider->EnumValues(kHklm, bash);
  // The merged value list holds DisplayName once, and every name has a type.
  EXPECT_EQ(std::count(values.Names.begin(), values.Names.end(), "DisplayName"), 1);
  EXPECT_EQ(values.Names.size(), values.Types.size());

  // The 32-bit view holds none of them.
  EXPECT_TRUE(
      LocalRegistryProvider(TRegProvArch::Bits32)->EnumKey(kHklm, kUninstall).Names.empty());
}

}  // namespace
}  // namespace quenlar
