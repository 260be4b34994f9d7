// Computers per second through the inventory data module, as a scan stores them (hardware record,
// then software titles, per computer), and the ratios to two plain SQLite stores of the same
// rows on a database of the same schema, in the same run:
// - the plainest possible store: prepared statements in one transaction. The difference is the
//   price of the per-computer transactions, the lookups by name, the dialect layer and the
//   install-list comparison;
// - the store's own statements, prepared once and bound by position, committed where the store
//   commits (four commits per new computer). What remains is the data module's own work.
//
// Usage: jet_db_bench [--computers N]   (default 10000; the work happens under $TMPDIR or /tmp)
#include <sqlite3.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "inventory/machine_info.h"
#include "inventory/machine_info_conversions.h"
#include "inventory/server_roles.h"
#include "logging/log_event.h"
#include "platform/system/program_info.h"
#include "storage/database_stats.h"
#include "storage/jet/dm_quenlar_db.h"
#include "storage/jet/jet_dialect.h"
#include "storage/jet/quenlar_db_sql.h"
#include "util/date_time.h"
#include "util/string_list.h"
#include "util/string_utils.h"

#include "bench_support.h"

namespace {

using Clock = std::chrono::steady_clock;
using quenlar::TMachineInfoRec_QS2;

// Default count when --computers is not given. ParseComputers accepts 1 to 99999, which keeps
// every name that ComputerName makes at "PC" plus five digits.
constexpr int kDefaultComputers = 10000;
// Size of the title pool. MakeTitlePool draws until it has this many titles that differ without
// letter case. Title indexes are stored as 16-bit values, and this count fits them.
constexpr int kDistinctTitles = 3000;
constexpr int kMinTitlesPerComputer = 70;  // 70..90, about 80 on average
// Each computer gets kMinTitlesPerComputer plus Below(kTitleSpread), a draw of 0 to 20, so it has
// 70 to 90 titles.
constexpr int kTitleSpread = 21;
// Share of each computer's titles that ChangeInstalls replaces for the second round, rounded to
// the nearest whole title.
constexpr int kChangedPercent = 10;
// A fixed seed means every run builds the same titles, installs and computer records, so figures
// from separate runs are taken over the same data.
constexpr std::uint64_t kSeed = 0x5eed'2009'0a1eULL;
// GetDatabaseStats is timed this many times and only the fastest time is reported.
constexpr int kStatsRepeats = 3;

double Seconds(Clock::duration duration) {
  return std::chrono::duration<double>(duration).count();
}

// A small generator of our own, so the data are the same with every standard library.
class TRandom {
 public:
  // The state starts at the seed itself, so equal seeds give equal sequences of draws.
  explicit TRandom(std::uint64_t seed) : state_(seed) {}
  // Each call moves the state forward by a fixed constant and then mixes it with shifts and
  // multiplications. The output therefore depends only on the seed and on how many draws came
  // before.
  std::uint64_t Next() {  // splitmix64
    std::uint64_t z = (state_ += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
  }
  // `bound` must be positive; a zero bound would divide by zero. The result lies in 0..bound-1, so
  // Below(3) gives 0, 1 or 2.
  int Below(int bound) { return static_cast<int>(Next() % static_cast<std::uint64_t>(bound)); }
  // The top 53 bits of a draw, divided by 2^53, give a double in [0, 1). Every such value is
  // exactly representable.
  double Unit() { return static_cast<double>(Next() >> 11) / 9007199254740992.0; }

 private:
  std::uint64_t state_;
};

// Lowers ASCII letters only and leaves every other byte unchanged. It is used for the duplicate
// check in MakeTitlePool.
std::string Lower(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

// The parts of "|"-separated text.
std::vector<std::string> Split(std::string_view text) {
  // Each '|' ends one part, so "a||b" yields "a", "" and "b". Text with no '|' yields itself as
  // the only part.
  std::vector<std::string> parts;
  for (std::size_t start = 0;;) {
    const std::size_t end = text.find('|', start);
    // When find returns npos, end - start is huge and substr simply takes the rest of the text.
    parts.emplace_back(text.substr(start, end - start));
    if (end == std::string_view::npos) return parts;
    start = end + 1;
  }
}

// "Vendor Product 12.3": distinct without letter case, as the inventory compares titles.
std::vector<std::string> MakeTitlePool(TRandom& random) {
  const std::vector<std::string> vendors = Split(
      "Microsoft|Adobe|Oracle|Mozilla|Google|Apple|Intel|NVIDIA|Realtek|HP|Dell|Lenovo|"
      "Symantec|McAfee|Citrix|VMware|Autodesk|Corel|Sophos|Trend|Cisco|SAP|IBM|Logitech|"
      "Brother|Canon|Epson|Zebra|Sage|Kaspersky|Nero|Roxio|WinZip|7-Zip|Notepad++|PuTTY|"
      "TeamViewer|Skype|Python|Sun");
  const std::vector<std::string> products = Split(
      "Office Professional|Reader|Java Runtime|Firefox|Chrome|QuickTime|Graphics Driver|"
      "Audio Driver|Toolbox|Client Agent|Endpoint Protection|Receiver|Tools|AutoCAD LT|"
      "Draw Suite|Update Service|Management Console|Print Driver|Scan Utility|Label Designer|"
      "Accounts|Security Suite|Burning ROM|Media Center|Archiver|Editor|SSH Client|"
      "Remote Support|Messenger|Interpreter|Visual C++ Redistributable|"
      "SQL Server Native Client|Silverlight|Flash Player|.NET Framework|Help Viewer|"
      "Device Manager|Sync Center|Backup Agent|Report Viewer|Hotfix|Language Pack|Runtime|SDK|"
      "Codec Pack|Power Manager|Bluetooth Stack|Wireless Utility|Smart Card Middleware|"
      "VPN Client");
  // The three leading separators give three empty suffixes. Three draws in eight therefore add
  // nothing to the title.
  const std::vector<std::string> suffixes = Split("||| (x64)| (x86)| English| MUI| Service Pack 2");
  // Returns a reference into the vector, so a chosen word is copied only when it is appended to
  // the title.
  auto pick = [&random](const std::vector<std::string>& from) -> const std::string& {
    return from[static_cast<std::size_t>(random.Below(static_cast<int>(from.size())))];
  };
  std::vector<std::string> pool;
  std::set<std::string> seen;
  // A title whose lowercase form is already in `seen` is dropped and another is drawn. The loop
  // ends only at kDistinctTitles titles, and their order depends on the seed alone.
  while (static_cast<int>(pool.size()) < kDistinctTitles) {
    // One call after the other, so the draws come in a fixed order.
    std::string title = pick(vendors);
    title += ' ';
    title += pick(products);
    title += ' ';
    // The version is a major of 1 to 15 and a minor of 0 to 9. One title in three also gets a
    // four-digit third part, giving forms such as "7.3" or "7.3.4521".
    title += std::to_string(random.Below(15) + 1);
    title += '.';
    title += std::to_string(random.Below(10));
    if (random.Below(3) == 0) {
      title += '.';
      title += std::to_string(random.Below(9000) + 1000);
    }
    title += pick(suffixes);
    // `seen` holds the lowercase form, while the pool keeps the title with its original letter
    // case.
    if (seen.insert(Lower(title)).second) pool.push_back(std::move(title));
  }
  return pool;
}

// A few titles are on nearly every computer and most on few, as in a real network.
int PopularTitle(TRandom& random) {
  // Squaring a uniform draw bends it toward low indexes. Half of all draws (u below 0.5) land on
  // indexes 0 to 749, while indexes 1500 and above need u of at least about 0.707, so only about
  // 29% of draws reach them.
  const double u = random.Unit();
  // Since u is below 1 the product stays below kDistinctTitles. The min only guards the top index.
  return std::min(kDistinctTitles - 1, static_cast<int>(u * u * kDistinctTitles));
}

using TTitleSet = std::vector<std::uint16_t>;  // indexes into the pool

std::vector<TTitleSet> MakeInstalls(int computers, TRandom& random) {
  // One title set per computer, in computer order; the index into `installs` is the computer's
  // index.
  std::vector<TTitleSet> installs(static_cast<std::size_t>(computers));
  // Per-computer flags that reject a title already drawn for this computer. A popular title is
  // often drawn again, and the redraw keeps each set free of duplicates.
  std::vector<bool> chosen(kDistinctTitles);
  for (auto& set : installs) {
    const int count = kMinTitlesPerComputer + random.Below(kTitleSpread);
    // Cleared for each computer, so titles taken by earlier computers stay available.
    std::fill(chosen.begin(), chosen.end(), false);
    // Ends because a set needs at most 90 of the 3000 titles.
    while (static_cast<int>(set.size()) < count) {
      const int title = PopularTitle(random);
      if (chosen[static_cast<std::size_t>(title)]) continue;
      chosen[static_cast<std::size_t>(title)] = true;
      set.push_back(static_cast<std::uint16_t>(title));
    }
  }
  return installs;
}

// The second scan: a tenth of each computer's titles replaced by others it did not have.
void ChangeInstalls(std::vector<TTitleSet>& installs, TRandom& random) {
  // Marks which titles the current computer has, so a replacement is always a title it lacked.
  std::vector<bool> present(kDistinctTitles);
  for (auto& set : installs) {
    std::fill(present.begin(), present.end(), false);
    for (auto title : set) present[title] = true;
    // Rounds the 10% share to the nearest whole title: 85 titles give (850+50)/100 = 9 changes,
    // and 74 give 7.
    const int changes = (static_cast<int>(set.size()) * kChangedPercent + 50) / 100;
    for (int i = 0; i < changes; ++i) {
      const auto at = static_cast<std::size_t>(random.Below(static_cast<int>(set.size())));
      int title;
      // The replacement is drawn uniformly over the whole pool, not through PopularTitle, and is
      // redrawn until it is absent from the set.
      do {
        title = random.Below(kDistinctTitles);
      } while (present[static_cast<std::size_t>(title)]);
      // Clearing the old title and marking the new one before overwriting keeps `present` in step
      // with the set. Later draws for this computer may pick the removed title again but never the
      // new one.
      present[set[at]] = false;
      present[static_cast<std::size_t>(title)] = true;
      set[at] = static_cast<std::uint16_t>(title);
    }
  }
}

// The index is 0-based, so index 0 becomes "PC00001" and index 99998 becomes "PC99999". snprintf
// would cut anything longer to the 16-byte buffer.
std::string ComputerName(int index) {
  char name[16];
  std::snprintf(name, sizeof name, "PC%05d", index + 1);
  return name;
}

// The record of computer `index` as a scan reads it; `round` moves the free disk space.
TMachineInfoRec_QS2 MakeComputer(int index, int round) {
  // Seeded from the index alone, so a computer's record is the same in every round and does not
  // depend on the order in which records are built. Only `round` alters it, through the free disk
  // space.
  TRandom random(kSeed ^ (static_cast<std::uint64_t>(index) * 0x100000001b3ULL));
  TMachineInfoRec_QS2 r;
  r.ComputerName = ComputerName(index);
  r.IsOnline = true;
  // About 7 computers in 10 are logged on, 1 in 20 is a server, 2 in 3 are x64 with version 6, and
  // 1 in 8 is virtual.
  r.IsLoggedOn = random.Below(10) < 7;
  const bool server = random.Below(20) == 0;
  const bool modern = random.Below(3) != 0;
  const bool isVirtual = random.Below(8) == 0;
  r.CPUAchitecture = modern ? quenlar::kCPUArchitectureX64 : quenlar::kCPUArchitectureX86;
  // 1000000 plus a draw below 8999999 gives 1000000 to 9999998, so the number always has seven
  // digits.
  r.SerialNumber = "CZC" + std::to_string(1000000 + random.Below(8999999));
  r.Manufacturer = isVirtual ? "VMware, Inc." : (random.Below(2) ? "Dell Inc." : "Hewlett-Packard");
  r.Model = isVirtual ? "VMware Virtual Platform" : (server ? "PowerEdge R710" : "OptiPlex 780");
  r.ChassisType = isVirtual ? quenlar::kChassisVirtualMachine
                            : (server ? quenlar::kChassisRackMount : quenlar::kChassisDesktop);
  r.PlatformID = quenlar::kPlatformNT;
  r.VersionMajor = modern ? 6 : 5;
  // Old servers get minor version 2; every other computer gets 1.
  r.VersionMinor = server && !modern ? 2 : 1;  // 2003 server, else 7, 2008 R2 or XP
  // Servers get one type value, with the domain-controller flag added for one server in four.
  // Workstations get another value. ServerRolesFromType later derives the role columns from this
  // field.
  r.sv101Type =
      server ? 0x00009003u | (random.Below(4) == 0 ? quenlar::server_type::kDomainController : 0u)
             : 0x00051003u;
  r.Comment = server ? "File and print server" : "Office workstation";
  if (r.IsLoggedOn) {
    // Names repeat every 3000 indexes, so with more than 3000 computers some share a user.
    // Logged-off computers get no user, domain or logon server.
    r.UserName = "user" + std::to_string(index % 3000);
    r.LogonDomain = "CORP";
    r.LogonServer = "DC01";
  }
  r.OSProductName =
      server ? (modern ? "Windows Server 2008 R2 Standard" : "Windows Server 2003 Standard Edition")
             : (modern ? "Windows 7 Professional" : "Windows XP Professional");
  r.OSCurrentVersion = modern ? "6.1" : "5.1";
  r.OSCurrentType = "Multiprocessor Free";
  r.OSCurrentBuildNumber = modern ? "7601" : "2600";
  r.OSSystemRoot = "C:\\Windows";
  r.OSProductID = "00371-OEM-" + std::to_string(1000000 + random.Below(8999999)) + "-00000";
  r.OSRegisteredOwner = "IT Department";
  r.OSRegisteredOrganization = "Example Ltd";
  r.OSServicePackVersion = modern ? "Service Pack 1" : "Service Pack 3";
  // A whole part from 39000 to 40999 plus a fraction from Unit().
  r.OSInstallDate = 39000.0 + random.Below(2000) + random.Unit();
  // 10.b.c.d in network byte order: the first octet is the lowest byte.
  const std::uint32_t b = static_cast<std::uint32_t>(index / 250 / 250 % 250);
  const std::uint32_t c = static_cast<std::uint32_t>(index / 250 % 250);
  // d runs from 2 to 251, so it never reaches 255 and never equals the gateway's last octet of 1.
  const std::uint32_t d = static_cast<std::uint32_t>(index % 250 + 2);
  r.NetworkInfoIP = 10u | (b << 8) | (c << 16) | (d << 24);
  r.IPAddressText = quenlar::IPToStr(r.NetworkInfoIP);
  // Adding the index makes every computer's MAC distinct.
  r.NetworkInfoMAC = static_cast<std::int64_t>(0x001A2B000000ULL + static_cast<unsigned>(index));
  // The gateway is 10.b.c.1, in the same /24 as the computer.
  r.NetworkInfoGateway = 10u | (b << 8) | (c << 16) | (1u << 24);
  // In this byte order the three low bytes of 0xFF are the first three octets, giving
  // 255.255.255.0.
  r.NetworkSubnetMask = 0x00FFFFFFu;
  r.DNSHostName = r.ComputerName;
  r.DNSDomain = "corp.example.com";
  // 1024 shifted by 0 to 3 gives 1024, 2048, 4096 or 8192 MB. The available memory is a third of
  // the total.
  r.MemTotalPhysicalMB = 1024 << random.Below(4);
  r.MemAvailPhysicalMB = r.MemTotalPhysicalMB / 3;
  r.LastBootTime = 40000.0 + random.Unit();
  // One to three drives, lettered C:, D: and E:.
  const int drives = 1 + random.Below(3);
  for (int i = 0; i < drives; ++i) {
    quenlar::TDriveInfoRec_QS2 drive;
    drive.DriveLetter = std::string(1, static_cast<char>('C' + i)) + ":";
    drive.SizeMB = 40000 + random.Below(460000);
    // For example, SizeMB 100000 with a draw of 7 in round 1 gives 100000 * 11 / 100 = 11000 MB
    // free and FreePerc 11. Round 2 gives 12000 MB and 12, so the second scan sees changed disks.
    drive.FreeMB = drive.SizeMB * (3 + random.Below(80) + round) / 100;
    drive.FreePerc = static_cast<std::int32_t>(drive.FreeMB * 100 / drive.SizeMB);
    r.Drives.push_back(drive);
  }
  // Draws 1, 2 or 4 processors. A single processor becomes 3 in one case in four, and the min caps
  // the count at 4.
  const int cpus = 1 << random.Below(3);
  const int cpuCount = std::min(4, cpus + (cpus == 1 && random.Below(4) == 0 ? 2 : 0));
  for (int i = 0; i < cpuCount; ++i) {
    quenlar::TCPUInfoRec_QS2 cpu;
    cpu.MHz = modern ? 3200 : 2400;
    cpu.IDString = modern ? "x86 Family 6 Model 58 Stepping 9" : "x86 Family 15 Model 4 Stepping 1";
    cpu.VendorID = "GenuineIntel";
    // The older name starts with spaces. InsertCpu stores it through Trim, so the reference stores
    // the trimmed form.
    cpu.ProcessorNameString =
        modern ? "Intel(R) Core(TM) i5-3470 CPU @ 3.20GHz" : "  Intel(R) Pentium(R) 4 CPU 2.40GHz";
    cpu.FeatureSet = 0x0febfbff;
    r.CPUs.push_back(cpu);
  }
  return r;
}

void ToTitleList(const TTitleSet& set, const std::vector<std::string>& pool,
                 quenlar::TStringList& list) {
  // Cleared first because StoreRound reuses one list for every computer.
  list.Clear();
  for (auto title : set) list.Add(pool[title]);
}

// A database at the current schema version, made as the probe makes it.
void BuildDatabase(const std::filesystem::path& file, quenlar::TdmQuenlar_DB& db) {
  // Failures and warnings only; the upgrade's progress notices are no figure.
  db.OnLog = [](const std::string& msg, int level, const std::string& procName,
                const std::string&) {
    // Only levels at or below kWarning are printed. Higher levels are dropped.
    if (level <= quenlar::log_level::kWarning) {
      std::fprintf(stderr, "%s: %s\n", procName.c_str(), msg.c_str());
    }
  };
  // Every database starts as a copy of the Quenlar.mdb template from the program's directory.
  // std::filesystem::copy_file fails by default when the target exists, so each path can be built
  // only once per folder.
  const std::filesystem::path programDir = quenlar::ProgramDirectory();
  std::filesystem::copy_file(programDir / "Quenlar.mdb", file);
  db.ProgramDir = programDir.string();
  db.OpenDatabase(file.string());
  // Opening and upgrading follow the probe's order. The check below throws unless the upgrade
  // reached kTargetVersion, so a half-upgraded schema never gets timed.
  db.CheckAndUpgradeDB();
  if (db.DBVersion() != quenlar::TdmQuenlar_DB::kTargetVersion) {
    throw std::runtime_error("the upgrade stopped at version " + std::to_string(db.DBVersion()));
  }
}

struct TRoundTimes {
  // Wall time of the whole round. It also covers building the title lists and reading the clock,
  // so it is at least hardware plus software.
  double total = 0;
  double hardware = 0;  // UpdateComputerHWUserInfo
  double software = 0;  // UpdateSoftwareInstalls
};

// Stores one round through the data module.
TRoundTimes StoreRound(quenlar::TdmQuenlar_DB& db, const std::vector<TTitleSet>& installs,
                       const std::vector<std::string>& pool, int round) {
  // All records are made before the clock starts, so generating them is outside every figure.
  std::vector<TMachineInfoRec_QS2> records;
  records.reserve(installs.size());
  for (std::size_t i = 0; i < installs.size(); ++i) {
    records.push_back(MakeComputer(static_cast<int>(i), round));
  }
  // Accepts duplicate entries. One list is reused for every computer through ToTitleList.
  quenlar::TStringList titles(false, quenlar::TDuplicates::Accept);
  Clock::duration hardware{};
  Clock::duration software{};
  const auto start = Clock::now();
  for (std::size_t i = 0; i < installs.size(); ++i) {
    ToTitleList(installs[i], pool, titles);
    // Per computer, the hardware record is stored before the software, as a scan stores them. Each
    // call's time is summed separately.
    const auto before = Clock::now();
    db.UpdateComputerHWUserInfo(records[i], false);
    const auto between = Clock::now();
    db.UpdateSoftwareInstalls(records[i].ComputerName, titles, false);
    hardware += between - before;
    software += Clock::now() - between;
  }
  return {Seconds(Clock::now() - start), Seconds(hardware), Seconds(software)};
}

void PrintRound(const char* label, int computers, const TRoundTimes& times) {
  // The rate is computers over total seconds; 10000 computers in 4 s print 2500 computers/s.
  std::printf("%s%10.0f computers/s  (%.2f s: hardware record %.2f s, software %.2f s)\n", label,
              computers / times.total, times.total, times.hardware, times.software);
  // Flushed so each phase's line shows as soon as it ends, even when standard output is a file or
  // pipe.
  std::fflush(stdout);
}

// ---- The reference: plain SQLite -------------------------------------------------------------

class TSqlite {
 public:
  explicit TSqlite(const std::string& path, int flags = SQLITE_OPEN_READWRITE) {
    // sqlite3_open_v2 can return a handle even when it fails. The message is read first, and the
    // handle is closed before throwing, because a destructor does not run for a constructor that
    // throws.
    if (sqlite3_open_v2(path.c_str(), &db_, flags, nullptr) != SQLITE_OK) {
      const std::string message = "open " + path + ": " + sqlite3_errmsg(db_);
      sqlite3_close_v2(db_);
      throw std::runtime_error(message);
    }
  }
  ~TSqlite() {
    // Every statement this object prepared is finalized before the close, so the connection can
    // close at once.
    for (auto* statement : statements_) sqlite3_finalize(statement);
    sqlite3_close_v2(db_);
  }
  TSqlite(const TSqlite&) = delete;
  TSqlite& operator=(const TSqlite&) = delete;

  void Exec(const char* sql) {
    // Any error throws with the SQL text and SQLite's message. The statement may be a list
    // separated by semicolons, since sqlite3_exec runs each in turn.
    if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) != SQLITE_OK) Fail(sql);
  }
  sqlite3_stmt* Prepare(const std::string& sql) {
    sqlite3_stmt* statement = nullptr;
    // SQLITE_PREPARE_PERSISTENT marks the statement as long-lived. The statement belongs to this
    // object and is finalized in its destructor, so callers must not finalize it.
    if (sqlite3_prepare_v3(db_, sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr) !=
        SQLITE_OK) {
      Fail(sql);
    }
    statements_.push_back(statement);
    return statement;
  }
  void Run(sqlite3_stmt* statement) {
    // For statements that return no rows; a row or an error throws. The reset makes the statement
    // runnable again but keeps its bindings, which the next TBinder chain overwrites.
    if (sqlite3_step(statement) != SQLITE_DONE) Fail(sqlite3_sql(statement));
    sqlite3_reset(statement);
  }
  std::int64_t Count(const std::string& table) {
    // Prepares a new statement on each call and keeps it until the object dies. The table name is
    // pasted into the SQL text.
    sqlite3_stmt* statement = Prepare("SELECT COUNT(*) FROM " + table);
    if (sqlite3_step(statement) != SQLITE_ROW) Fail("count " + table);
    const std::int64_t count = sqlite3_column_int64(statement, 0);
    sqlite3_reset(statement);
    return count;
  }
  // The rowid of the latest successful INSERT on this connection.
  std::int64_t LastId() const { return sqlite3_last_insert_rowid(db_); }
  // Steps a statement that returns rows: true on a row, false when done.
  bool Next(sqlite3_stmt* statement) {
    // The caller resets the statement after the last row it wants. Errors other than SQLITE_DONE
    // throw.
    const int code = sqlite3_step(statement);
    if (code == SQLITE_ROW) return true;
    if (code != SQLITE_DONE) Fail(sqlite3_sql(statement));
    return false;
  }
  void CreateFunction(const char* name, void (*function)(sqlite3_context*, int, sqlite3_value**)) {
    // Registers a function that takes no arguments, under `name`, for UTF-8 text.
    if (sqlite3_create_function_v2(db_, name, 0, SQLITE_UTF8, nullptr, function, nullptr, nullptr,
                                   nullptr) != SQLITE_OK) {
      Fail(name);
    }
  }

 private:
  [[noreturn]] void Fail(const std::string& what) const {
    // The message carries SQLite's latest error on this connection.
    throw std::runtime_error(what + ": " + sqlite3_errmsg(db_));
  }
  sqlite3* db_ = nullptr;
  std::vector<sqlite3_stmt*> statements_;
};

// Binds positional parameters in order.
class TBinder {
 public:
  explicit TBinder(sqlite3_stmt* statement) : statement_(statement) {}
  TBinder& Int(std::int64_t value) {
    // Each bind takes the next position, so the order of a chain must match the parameter order of
    // the statement.
    sqlite3_bind_int64(statement_, next_++, value);
    return *this;
  }
  // True binds as -1 and false as 0.
  TBinder& Bool(bool value) { return Int(value ? -1 : 0); }
  TBinder& Real(double value) {
    sqlite3_bind_double(statement_, next_++, value);
    return *this;
  }
  TBinder& Text(const std::string& value) {
    // SQLITE_TRANSIENT makes SQLite copy the bytes at once. The temporaries bound in
    // BindMachineFields, such as IPToStr results, are gone before the statement runs.
    sqlite3_bind_text(statement_, next_++, value.data(), static_cast<int>(value.size()),
                      SQLITE_TRANSIENT);
    return *this;
  }
  TBinder& Null() {
    sqlite3_bind_null(statement_, next_++);
    return *this;
  }

 private:
  sqlite3_stmt* statement_;
  // SQLite numbers parameters from 1.
  int next_ = 1;
};

// The data module's scan insert with its final values: the disk alerts (which it sets by two
// updates afterwards, AlertsPresent among them) and LastSWUpdate (set after the installs).
constexpr const char* kComputerColumns =
    "IsOnline,IsLoggedOn,ComputerName,CPUAchitecture,SerialNumber,Model,Manufacturer,"
    "ChassisType,PlatformID,VersionMajor,VersionMinor,sv101Type,Comment,TzsType,UserName,"
    "LogonDomain,OSProductName,OSCurrentVersion,OSCurrentType,OSCurrentBuildNumber,"
    "OSSystemRoot,OSProductID,OSRegisteredOwner,OSRegisteredOrganization,OSServicePackVersion,"
    "OSInstallDate,NetworkInfoIP,NetworkInfoMAC,NetworkInfoGateway,NetworkSubnetMask,"
    "IPAddressStr,MACAddressStr,IPGatewayStr,IPSubnetMaskStr,IPNetworkStr,IsServerOS,"
    "IsDNSServer,IsDHCPServer,IsWinsServer,IsDC,IsPDC,IsBDC,IsSQL,IsTimeServer,IsPrintServer,"
    "IsDialinServer,IsTerminalServer,IsMSCSSevrer,IsLocalBrowser,IsDomainMasterBrowser,"
    "IsMasterBrowser,IsBackupBrowser,IsPotentialBrowser,AlertDiskUnder20Perc,"
    "AlertDiskUnder10Perc,MemTotalPhysicalMB,AddedDate,DeletedDate,LastOnline,LastUserUpdate,"
    "LastHWUpdate,LastSWUpdate,LastBootTime,LastAltered,CluIsCluster,CluIsVirtual,"
    "CluClusterName,CluNodeCount,AlertsPresent";

// "INSERT INTO table (a,b,…) VALUES (?,?,…)" for a comma-separated column list.
std::string InsertSql(const char* table, const std::string& columns) {
  // One "?" plus one more per comma: "a,b,c" gives "?,?,?". Column names must not contain commas.
  std::string values = "?";
  for (char c : columns) {
    if (c == ',') values += ",?";
  }
  return std::string("INSERT INTO ") + table + " (" + columns + ") VALUES (" + values + ")";
}

// The computer fields both inserts bind first, from the online flag to the browser roles.
void BindMachineFields(TBinder& bind, const TMachineInfoRec_QS2& r) {
  using quenlar::IPToStr;
  // The role columns come from sv101Type, while the DNS, DHCP and WINS flags come from the record
  // itself.
  const quenlar::TServerRoles roles = quenlar::ServerRolesFromType(r.sv101Type);
  // The bind order must follow kComputerColumns from IsOnline to IsPotentialBrowser, and also the
  // scan insert's parameters in StoreCommittedReference. ExpectParams checks only the latter.
  bind.Bool(r.IsOnline).Bool(r.IsLoggedOn).Text(r.ComputerName).Int(r.CPUAchitecture);
  bind.Text(r.SerialNumber).Text(r.Model).Text(r.Manufacturer).Int(r.ChassisType);
  bind.Int(r.PlatformID).Int(r.VersionMajor).Int(r.VersionMinor);
  bind.Int(static_cast<std::int32_t>(r.sv101Type)).Text(r.Comment).Int(r.TzsType);
  // A computer that is not logged on stores NULL user name and logon domain.
  if (r.IsLoggedOn) {
    bind.Text(r.UserName).Text(r.LogonDomain);
  } else {
    bind.Null().Null();
  }
  bind.Text(r.OSProductName).Text(r.OSCurrentVersion).Text(r.OSCurrentType);
  bind.Text(r.OSCurrentBuildNumber).Text(r.OSSystemRoot).Text(r.OSProductID);
  bind.Text(r.OSRegisteredOwner).Text(r.OSRegisteredOrganization).Text(r.OSServicePackVersion);
  bind.Real(r.OSInstallDate).Int(static_cast<std::int32_t>(r.NetworkInfoIP)).Int(r.NetworkInfoMAC);
  bind.Int(static_cast<std::int32_t>(r.NetworkInfoGateway));
  bind.Int(static_cast<std::int32_t>(r.NetworkSubnetMask));
  bind.Text(IPToStr(r.NetworkInfoIP)).Text(quenlar::MACToStr(r.NetworkInfoMAC));
  bind.Text(IPToStr(r.NetworkInfoGateway)).Text(IPToStr(r.NetworkSubnetMask));
  bind.Text(quenlar::NetworkStr(r.NetworkInfoIP, r.NetworkSubnetMask));
  bind.Bool(roles.IsServerOS).Bool(r.IsDNSServer).Bool(r.IsDHCPServer).Bool(r.IsWinsServer);
  bind.Bool(roles.IsDC).Bool(roles.IsPDC).Bool(roles.IsBDC).Bool(roles.IsSQL);
  bind.Bool(roles.IsTimeServer).Bool(roles.IsPrintServer).Bool(roles.IsDialinServer);
  bind.Bool(roles.IsTerminalServer).Bool(roles.IsMSCSSevrer).Bool(roles.IsLocalBrowser);
  bind.Bool(roles.IsDomainMasterBrowser).Bool(roles.IsMasterBrowser);
  bind.Bool(roles.IsBackupBrowser).Bool(roles.IsPotentialBrowser);
}

// One disk row as the store writes it; returns the free percentage it stored.
double InsertDisk(TSqlite& db, sqlite3_stmt* insert, std::int64_t id, std::size_t number,
                  const quenlar::TDriveInfoRec_QS2& drive) {
  // A zero size gives 0% instead of dividing by zero.
  const double freePerc =
      drive.SizeMB > 0 ? static_cast<double>(drive.FreeMB) / static_cast<double>(drive.SizeMB) * 100
                       : 0;
  // Parameters follow the disk column list. DiskNumber is the drive's 0-based position, and Type
  // is always -1.
  TBinder(insert)
      .Int(id)
      .Int(static_cast<std::int64_t>(number))
      .Text(drive.DriveLetter)
      .Int(drive.FreeMB)
      .Int(drive.SizeMB)
      .Real(freePerc)
      .Bool(drive.IsRemovable)
      .Int(-1);
  db.Run(insert);
  return freePerc;
}

// One processor row as the store writes it.
void InsertCpu(TSqlite& db, sqlite3_stmt* insert, std::int64_t id, std::size_t number,
               const quenlar::TCPUInfoRec_QS2& cpu) {
  TBinder(insert)
      .Int(id)
      .Int(static_cast<std::int64_t>(number))
      .Text(cpu.IDString)
      .Text(cpu.VendorID)
      .Text(quenlar::Trim(cpu.ProcessorNameString))
      .Int(cpu.FeatureSet)
      .Int(cpu.MHz);
  db.Run(insert);
}

std::int64_t InsertComputer(TSqlite& db, sqlite3_stmt* insert, const TMachineInfoRec_QS2& r) {
  // Each drive raises at most one alert, but across drives both can be set. A drive at 15% free
  // sets under20, and another at 5% sets under10.
  bool under20 = false;
  bool under10 = false;
  for (const auto& drive : r.Drives) {
    // Drives with no size raise no alert.
    if (drive.SizeMB <= 0) continue;
    const double freePerc =
        static_cast<double>(drive.FreeMB) / static_cast<double>(drive.SizeMB) * 100;
    if (freePerc < 10) {
      under10 = true;
    } else if (freePerc < 20) {
      under20 = true;
    }
  }
  const double now = quenlar::Now();
  TBinder bind(insert);
  BindMachineFields(bind, r);
  bind.Bool(under20).Bool(under10).Int(r.MemTotalPhysicalMB);
  // Binds AddedDate as now, DeletedDate as NULL, then LastOnline, LastUserUpdate, LastHWUpdate and
  // LastSWUpdate as now. LastBootTime comes from the record and LastAltered is now.
  bind.Real(now).Null().Real(now).Real(now).Real(now).Real(now).Real(r.LastBootTime).Real(now);
  bind.Bool(r.CluIsCluster).Bool(r.CluIsVirtual).Text(r.CluClusterName);
  // CluNodeCount is the number of node names. AlertsPresent is set when either disk alert is set.
  bind.Int(static_cast<std::int64_t>(r.CluNodeNames.size())).Bool(under20 || under10);
  db.Run(insert);
  return db.LastId();
}

// The first round's rows, stored with plain statements in one transaction; returns the seconds.
double StoreReference(const std::string& path, const std::vector<TTitleSet>& installs,
                      const std::vector<std::string>& pool) {
  // Builds the same round-1 records as StoreRound, so the row counts of both databases can be
  // compared.
  std::vector<TMachineInfoRec_QS2> records;
  records.reserve(installs.size());
  for (std::size_t i = 0; i < installs.size(); ++i) {
    records.push_back(MakeComputer(static_cast<int>(i), 1));
  }
  // Opens read-write without create, so the file BuildDatabase made must already exist.
  TSqlite db(path);
  // The same journal and sync settings as the data module's connection.
  db.Exec("PRAGMA journal_mode=WAL");
  db.Exec("PRAGMA synchronous=NORMAL");
  sqlite3_stmt* insertComputer = db.Prepare(InsertSql("Computers", kComputerColumns));
  sqlite3_stmt* insertDisk = db.Prepare(InsertSql(
      "Disks", "ComputerId,DiskNumber,DriveLetter,FreeMB,SizeMB,FreePerc,IsRemovable,Type"));
  sqlite3_stmt* insertCpu = db.Prepare(InsertSql(
      "CPUs", "ComputerId,CPUNumber,IDString,VendorID,ProcessorNameString,FeatureSet,MHZ"));
  sqlite3_stmt* insertTitle =
      db.Prepare(InsertSql("SoftwareTitles", "Title,AddedDate,DeletedDate,IsStatic"));
  sqlite3_stmt* insertInstall = db.Prepare(
      InsertSql("SoftwareInstalls", "ComputerId,TitleId,AddedDate,DeletedDate,IsStatic"));

  // A cached id of 0 marks a title this run has not inserted yet. Each title row is written once,
  // on the first computer that has it.
  std::vector<std::int64_t> titleIds(pool.size(), 0);
  // Preparing the statements happens before the clock starts. Only the inserts and the single
  // commit are timed.
  const auto start = Clock::now();
  // BEGIN IMMEDIATE takes the write lock at once, and every row up to COMMIT goes in this one
  // transaction.
  db.Exec("BEGIN IMMEDIATE");
  for (std::size_t i = 0; i < installs.size(); ++i) {
    const TMachineInfoRec_QS2& r = records[i];
    const std::int64_t id = InsertComputer(db, insertComputer, r);
    for (std::size_t d = 0; d < r.Drives.size(); ++d)
      InsertDisk(db, insertDisk, id, d, r.Drives[d]);
    for (std::size_t c = 0; c < r.CPUs.size(); ++c) InsertCpu(db, insertCpu, id, c, r.CPUs[c]);
    // One timestamp serves all of this computer's new titles and installs.
    const double now = quenlar::Now();
    for (auto title : installs[i]) {
      std::int64_t& titleId = titleIds[title];
      if (titleId == 0) {
        TBinder(insertTitle).Text(pool[title]).Real(now).Null().Bool(false);
        db.Run(insertTitle);
        titleId = db.LastId();
      }
      TBinder(insertInstall).Int(id).Int(titleId).Real(now).Null().Bool(false);
      db.Run(insertInstall);
    }
  }
  db.Exec("COMMIT");
  return Seconds(Clock::now() - start);
}

// ---- The reference that commits where the store commits -------------------------------------

// Raises unless the prepared statement's parameters are `names` ("a,b,…") in this order, so
// that positional binding binds what the store binds by name.
void ExpectParams(sqlite3_stmt* statement, std::string_view names) {
  std::string actual;
  // Builds the actual names, separated by commas, in parameter order, for comparison with `names`.
  for (int i = 1; i <= sqlite3_bind_parameter_count(statement); ++i) {
    if (i > 1) actual += ',';
    const char* name = sqlite3_bind_parameter_name(statement, i);
    // Drops the name's first character, its prefix sign. An unnamed "?" shows as "?", and a
    // statement without parameters yields "", which is what LastIdentity is checked against.
    actual += name ? name + 1 : "?";
  }
  if (actual != names) {
    throw std::runtime_error("parameters of " + std::string(sqlite3_sql(statement)) + ": " +
                             actual);
  }
}

void NowFunction(sqlite3_context* context, int, sqlite3_value**) {
  // Gives SQL calls to Now() the same clock the bound timestamps use.
  sqlite3_result_double(context, quenlar::Now());
}

// The store's scan insert, bound in its parameters' order.
void BindScanInsert(sqlite3_stmt* insert, const TMachineInfoRec_QS2& r) {
  const double now = quenlar::Now();
  TBinder bind(insert);
  BindMachineFields(bind, r);
  // Binds MemTotalPhysicalMB, then LastOnline, LastUserUpdate and LastHWUpdate as now, then
  // LastBootTime. The alerts and the software date are not parameters here; the later updates set
  // them.
  bind.Int(r.MemTotalPhysicalMB).Real(now).Real(now).Real(now).Real(r.LastBootTime);
  bind.Bool(r.CluIsCluster).Bool(r.CluIsVirtual).Text(r.CluClusterName);
  bind.Int(static_cast<std::int64_t>(r.CluNodeNames.size()));
}

// The first round's rows, stored with the store's own statements (as the dialect adapter
// translates them, prepared once, bound by position) and committed where the store commits:
// the computer row on its own, then one transaction each for its disks, its processors and its
// software. What remains between this and the store is the data module's own work. Returns the
// seconds.
double StoreCommittedReference(const std::string& path, const std::vector<TTitleSet>& installs,
                               const std::vector<std::string>& pool) {
  namespace sql = quenlar::jet_sql;
  using quenlar::TranslateJetSql;
  std::vector<TMachineInfoRec_QS2> records;
  records.reserve(installs.size());
  for (std::size_t i = 0; i < installs.size(); ++i) {
    records.push_back(MakeComputer(static_cast<int>(i), 1));
  }
  TSqlite db(path);
  // The data module's connection settings.
  db.Exec("PRAGMA journal_mode=WAL");
  db.Exec("PRAGMA synchronous=NORMAL");
  // Checkpoints the write-ahead log every 8192 pages instead of SQLite's default of 1000.
  db.Exec("PRAGMA wal_autocheckpoint=8192");
  // Registered before any statement is prepared, since preparing SQL that names an unknown
  // function fails.
  db.CreateFunction("Now", NowFunction);
  // Each store statement is translated from its Jet text, prepared once and checked against the
  // expected parameter names. A mismatch throws before any row is stored.
  auto prepare = [&db](const std::string& jetSql, std::string_view params) {
    sqlite3_stmt* statement = db.Prepare(TranslateJetSql(jetSql));
    ExpectParams(statement, params);
    return statement;
  };
  sqlite3_stmt* findComputer = prepare(sql::Text(sql::TStatement::GetComputerID), "ComputerName");
  sqlite3_stmt* insertComputer = prepare(
      sql::Text(sql::TStatement::InsertComputerScan),
      "IsOnline,IsLoggedOn,ComputerName,CPUAchitecture,SerialNumber,Model,Manufacturer,"
      "ChassisType,PlatformID,VersionMajor,VersionMinor,sv101Type,Comment,TzsType,UserName,"
      "LogonDomain,OSProductName,OSCurrentVersion,OSCurrentType,OSCurrentBuildNumber,"
      "OSSystemRoot,OSProductID,OSRegisteredOwner,OSRegisteredOrganization,OSServicePackVersion,"
      "OSInstallDate,NetworkInfoIP,NetworkInfoMAC,NetworkInfoGateway,NetworkSubnetMask,"
      "IPAddressStr,MACAddressStr,IPGatewayStr,IPSubnetMaskStr,IPNetworkStr,IsServerOS,"
      "IsDNSServer,IsDHCPServer,IsWinsServer,IsDC,IsPDC,IsBDC,IsSQL,IsTimeServer,IsPrintServer,"
      "IsDialinServer,IsTerminalServer,IsMSCSSevrer,IsLocalBrowser,IsDomainMasterBrowser,"
      "IsMasterBrowser,IsBackupBrowser,IsPotentialBrowser,MemTotalPhysicalMB,LastOnline,"
      "LastUserUpdate,LastHWUpdate,LastBootTime,CluIsCluster,CluIsVirtual,CluClusterName,"
      "CluNodeCount");
  // Reads the id of the row just inserted through the store's own statement. readLastId steps it.
  sqlite3_stmt* lastId = prepare(sql::Text(sql::TStatement::LastIdentity), "");
  sqlite3_stmt* deleteDisks = prepare(sql::Text(sql::TStatement::DeleteDisks), "ComputerID");
  sqlite3_stmt* insertDisk =
      prepare(sql::Text(sql::TStatement::InsertDisk),
              "ComputerId,DiskNumber,DriveLetter,FreeMB,SizeMB,FreePerc,IsRemovable,Type");
  sqlite3_stmt* updateAlerts = prepare(sql::Text(sql::TStatement::UpdateDiskAlerts),
                                       "AlertDiskUnder20Perc,AlertDiskUnder10Perc,Id");
  sqlite3_stmt* updateAlertsPresent =
      prepare(sql::Text(sql::TStatement::UpdateAlertsPresent), "Id");
  sqlite3_stmt* deleteCpus = prepare(sql::Text(sql::TStatement::DeleteCPUs), "ComputerID");
  sqlite3_stmt* insertCpu =
      prepare(sql::Text(sql::TStatement::InsertCPU),
              "ComputerId,CPUNumber,IDString,VendorID,ProcessorNameString,FeatureSet,MHZ");
  sqlite3_stmt* installList =
      prepare(sql::Text(sql::TStatement::GetInstallListByComputerId), "ComputerId");
  sqlite3_stmt* insertTitle = prepare(sql::Text(sql::TStatement::InsertTitle), "Title,IsStatic");
  sqlite3_stmt* insertInstall =
      prepare(sql::Text(sql::TStatement::InsertInstall), "ComputerId,TitleId,IsStatic");
  sqlite3_stmt* updateSoftwareDate = prepare(sql::Text(sql::TStatement::UpdateSoftwareDate), "Id");

  auto readLastId = [&db, lastId] {
    // Throws when the statement gives no row. The reset lets it run again for the next insert.
    if (!db.Next(lastId)) throw std::runtime_error("no last id");
    const std::int64_t id = sqlite3_column_int64(lastId, 0);
    sqlite3_reset(lastId);
    return id;
  };
  auto find = [&db, findComputer](const std::string& name) {
    TBinder(findComputer).Text(name);
    // Returns -1 when no computer has that name. The reset ends the read, so the following write
    // transaction is not held up by it.
    const std::int64_t id = db.Next(findComputer) ? sqlite3_column_int64(findComputer, 0) : -1;
    sqlite3_reset(findComputer);
    return id;
  };
  // The same title-id cache as StoreReference, with 0 meaning not yet inserted.
  std::vector<std::int64_t> titleIds(pool.size(), 0);
  const auto start = Clock::now();
  // Four commits per computer: the insert on its own, then the disks, the processors and the
  // software, each in its own transaction.
  for (std::size_t i = 0; i < installs.size(); ++i) {
    const TMachineInfoRec_QS2& r = records[i];
    // The computer row, committed on its own.
    if (find(r.ComputerName) != -1) throw std::runtime_error("computer stored twice");
    BindScanInsert(insertComputer, r);
    // No BEGIN precedes this, so the insert commits on its own in SQLite's autocommit mode.
    db.Run(insertComputer);
    const std::int64_t id = readLastId();

    // Old disks are deleted first even though a new computer has none, so the same statements run
    // as when the store updates a computer.
    db.Exec("BEGIN IMMEDIATE");
    TBinder(deleteDisks).Int(id);
    db.Run(deleteDisks);
    bool under20 = false;
    bool under10 = false;
    for (std::size_t d = 0; d < r.Drives.size(); ++d) {
      const auto& drive = r.Drives[d];
      const double freePerc = InsertDisk(db, insertDisk, id, d, drive);
      if (drive.SizeMB > 0) {
        if (freePerc < 10) {
          under10 = true;
        } else if (freePerc < 20) {
          under20 = true;
        }
      }
    }
    // The alerts are set only after every disk is inserted, since they depend on the free space of
    // all drives.
    TBinder(updateAlerts).Bool(under20).Bool(under10).Int(id);
    db.Run(updateAlerts);
    TBinder(updateAlertsPresent).Int(id);
    db.Run(updateAlertsPresent);
    db.Exec("COMMIT");

    // The processors follow the same pattern as the disks: delete, insert, then commit.
    db.Exec("BEGIN IMMEDIATE");
    TBinder(deleteCpus).Int(id);
    db.Run(deleteCpus);
    for (std::size_t c = 0; c < r.CPUs.size(); ++c) InsertCpu(db, insertCpu, id, c, r.CPUs[c]);
    db.Exec("COMMIT");

    // The software: the computer looked up again, its installs read, then changed.
    if (find(r.ComputerName) != id) throw std::runtime_error("stored computer not found");
    db.Exec("BEGIN IMMEDIATE");
    TBinder(installList).Int(id);
    // The rows are stepped and discarded. For a new computer the list is empty, so only the cost
    // of the read is reproduced.
    while (db.Next(installList)) {
    }
    sqlite3_reset(installList);
    for (auto title : installs[i]) {
      std::int64_t& titleId = titleIds[title];
      if (titleId == 0) {
        TBinder(insertTitle).Text(pool[title]).Bool(false);
        db.Run(insertTitle);
        // New title ids come through the LastIdentity statement, as the store reads them, not
        // through sqlite3_last_insert_rowid.
        titleId = readLastId();
      }
      TBinder(insertInstall).Int(id).Int(titleId).Bool(false);
      db.Run(insertInstall);
    }
    // The software date is updated last, and the commit below is the fourth for this computer.
    TBinder(updateSoftwareDate).Int(id);
    db.Run(updateSoftwareDate);
    db.Exec("COMMIT");
  }
  return Seconds(Clock::now() - start);
}

// ---- Checks and figures ----------------------------------------------------------------------

struct TRowCounts {
  std::int64_t computers = 0, disks = 0, cpus = 0, titles = 0, installs = 0;
  // The defaulted comparison requires all five counts to be equal.
  bool operator==(const TRowCounts&) const = default;
};

TRowCounts CountRows(const std::string& path) {
  // Opened read-only, so counting cannot change the database it checks.
  TSqlite db(path, SQLITE_OPEN_READONLY);
  return {db.Count("Computers"), db.Count("Disks"), db.Count("CPUs"), db.Count("SoftwareTitles"),
          db.Count("SoftwareInstalls")};
}

std::string Describe(const TRowCounts& rows) {
  return std::to_string(rows.computers) + " computers, " + std::to_string(rows.disks) + " disks, " +
         std::to_string(rows.cpus) + " CPUs, " + std::to_string(rows.titles) + " titles, " +
         std::to_string(rows.installs) + " installs";
}

// Returns -1 on any argument other than "--computers N", on a missing value and on a value outside
// 1..99999.
int ParseComputers(int argc, char** argv) {
  int computers = kDefaultComputers;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--computers") == 0 && i + 1 < argc) {
      char* end = nullptr;
      const long value = std::strtol(argv[++i], &end, 10);
      // Checking *end rejects trailing text. An empty value parses as 0, and an overlong one
      // clamps far above 99999, so both fail the range check.
      if (*end != '\0' || value < 1 || value > 99999) return -1;
      computers = static_cast<int>(value);
    } else {
      return -1;
    }
  }
  return computers;
}

int Run(const std::filesystem::path& folder, int computers) {
  // One random stream draws the pool, then the installs, then the round-2 changes, in that order.
  // Reordering these calls would change all the data.
  TRandom random(kSeed);
  const std::vector<std::string> pool = MakeTitlePool(random);
  std::vector<TTitleSet> installs = MakeInstalls(computers, random);
  // A copy of round 1 is kept before ChangeInstalls, so both references store exactly the rows of
  // round 1.
  const std::vector<TTitleSet> firstRound = installs;
  std::size_t installCount = 0;
  for (const auto& set : installs) installCount += set.size();

  std::printf("folder                         %s\n", folder.c_str());
  // The average is total installs over computers, between 70 and 90.
  std::printf("computers                      %d, %.1f titles each from %d distinct\n", computers,
              static_cast<double>(installCount) / computers, kDistinctTitles);
  std::fflush(stdout);

  const std::string dbPath = (folder / "inventory.mdb").string();
  const std::string referencePath = (folder / "reference.mdb").string();
  const std::string committedPath = (folder / "committed.mdb").string();
  quenlar::TdmQuenlar_DB db;
  BuildDatabase(dbPath, db);

  const TRoundTimes first = StoreRound(db, installs, pool, 1);
  const double firstSeconds = first.total;
  // Counted before round 2 changes the data, so these counts compare with the references, which
  // store round 1 only.
  const TRowCounts firstRows = CountRows(dbPath);
  PrintRound("round 1, new computers         ", computers, first);

  ChangeInstalls(installs, random);
  // Round 2 stores the same computers again with changed titles and free space, so the module
  // updates existing rows instead of adding new ones.
  const TRoundTimes second = StoreRound(db, installs, pool, 2);
  const double secondSeconds = second.total;
  PrintRound("round 2, 10 % titles changed   ", computers, second);

  quenlar::TzsDatabaseStats stats;
  double statsMs = 1e300;
  // Only the best of kStatsRepeats runs is kept, in milliseconds, since the first run may pay for
  // cold caches.
  for (int i = 0; i < kStatsRepeats; ++i) {
    const auto start = Clock::now();
    db.GetDatabaseStats(stats);
    statsMs = std::min(statsMs, Seconds(Clock::now() - start) * 1000);
  }
  // The inventory database is closed before the reference databases are built.
  db.CloseDatabase();

  {
    // The builder lives in its own scope, so it is closed and destroyed before TSqlite opens the
    // same file.
    quenlar::TdmQuenlar_DB referenceBuilder;
    BuildDatabase(referencePath, referenceBuilder);
    referenceBuilder.CloseDatabase();
  }
  const double referenceSeconds = StoreReference(referencePath, firstRound, pool);
  const TRowCounts referenceRows = CountRows(referencePath);
  // Higher means the data module is slower. For example, 20 s against 8 s gives 2.5, which meets
  // the goal of at most 3.
  const double ratio = firstSeconds / referenceSeconds;
  std::printf("reference, one transaction     %10.0f computers/s  (%.2f s)\n",
              computers / referenceSeconds, referenceSeconds);
  std::printf("ratio round 1 / reference      %10.2f  goal <= 3\n", ratio);
  std::fflush(stdout);

  {
    quenlar::TdmQuenlar_DB committedBuilder;
    BuildDatabase(committedPath, committedBuilder);
    committedBuilder.CloseDatabase();
  }
  const double committedSeconds = StoreCommittedReference(committedPath, firstRound, pool);
  const TRowCounts committedRows = CountRows(committedPath);
  // For example, 20 s against 15 s gives 1.33, which meets the goal of at most 1.5.
  const double committedRatio = firstSeconds / committedSeconds;
  std::printf("reference, the store's commits %10.0f computers/s  (%.2f s)\n",
              computers / committedSeconds, committedSeconds);
  std::printf("ratio round 1 / that reference %10.2f  goal <= 1.5\n", committedRatio);
  std::printf(
      "GetDatabaseStats               %10.1f ms  (best of %d; %u computers, %.0f installs)\n",
      statsMs, kStatsRepeats, static_cast<unsigned>(stats.ComputerCount),
      static_cast<double>(stats.InstallCount));
  // VmHWM in KiB divided by 1024.
  const double peakMB = quenlar::bench::PeakMemoryKiB() / 1024.0;
  std::printf("peak memory (VmHWM)            %10.1f MB\n", peakMB);

  // The comparisons hold only when all stored the same rows.
  if (!(firstRows == referenceRows) || !(firstRows == committedRows)) {
    std::fprintf(stderr,
                 "jet_db_bench: rows differ: data module %s; reference %s; the store's commits "
                 "%s\n",
                 Describe(firstRows).c_str(), Describe(referenceRows).c_str(),
                 Describe(committedRows).c_str());
    // The figures above are already printed. Exit status 1 marks them as not comparable.
    return 1;
  }
  std::printf("rows after round 1             %s (all three)\n", Describe(firstRows).c_str());
  // Repeats every figure on one line, with each goal reported as "met" or "missed".
  std::printf(
      "summary: %d computers; round 1 %.0f/s, round 2 %.0f/s; reference %.0f/s, ratio %.2f "
      "(goal <= 3: %s); the store's commits %.0f/s, ratio %.2f (goal <= 1.5: %s); "
      "GetDatabaseStats %.1f ms; peak %.1f MB\n",
      computers, computers / firstSeconds, computers / secondSeconds, computers / referenceSeconds,
      ratio, ratio <= 3 ? "met" : "missed", computers / committedSeconds, committedRatio,
      committedRatio <= 1.5 ? "met" : "missed", statsMs, peakMB);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // Invalid arguments exit with status 2 before any folder is made.
  const int computers = ParseComputers(argc, argv);
  if (computers < 0) {
    std::fprintf(stderr, "usage: jet_db_bench [--computers N]   (1..99999, default %d)\n",
                 kDefaultComputers);
    return 2;
  }
  // The scratch folder and its databases are removed when main returns, after Run has closed every
  // connection.
  const quenlar::bench::TBenchFolder workFolder("jet_db_bench");
  const std::filesystem::path& folder = workFolder.Path();
  if (folder.empty()) {
    std::perror("mkdtemp");
    return 1;
  }
  // Starts at 1 so that an exception in Run also ends with status 1. Run itself returns 1 when the
  // row counts differ.
  int result = 1;
  try {
    result = Run(folder, computers);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "jet_db_bench: %s\n", error.what());
  }
  return result;
}
