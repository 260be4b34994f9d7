/*
 * Reads the text of Linux system files and raw utmp records into plain structures, and renders
 * some of them as Windows-style texts such as processor descriptions, drive letters and CIM
 * date-times. Lines splits a text and Fields splits a line; each parser walks those lines on its
 * own and keeps no state between calls, so any call order works. Some outputs feed others:
 * ParseCpuInfo feeds GroupCpuPackages and ProcessorDescription, ParseMounts feeds
 * SelectDriveMounts, whose positions feed DriveLetter, and ParseRoutes feeds DefaultGateways,
 * which formats through Ipv4Text. CimDateTime builds its date with CivilFromDays, and
 * LocalCimDateTime supplies the local offset through localtime_r.
 */
#include "platform/wmi/local_system_facts.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <time.h>
#include <utmp.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>

#include "util/string_utils.h"

namespace quenlar {
namespace {

// Splits on runs of spaces and tabs, so leading, trailing or repeated separators give no empty
// fields: " a\t b " gives {"a", "b"}. The views point into the caller's text, which must outlive
// them.
std::vector<std::string_view> Fields(std::string_view line) {
  std::vector<std::string_view> fields;
  std::size_t pos = 0;
  while (pos < line.size()) {
    while (pos < line.size() && (line[pos] == ' ' || line[pos] == '\t')) ++pos;
    std::size_t start = pos;
    while (pos < line.size() && line[pos] != ' ' && line[pos] != '\t') ++pos;
    if (pos > start) fields.push_back(line.substr(start, pos - start));
  }
  return fields;
}

// Splits on '\n' and drops one trailing '\r'. Blank lines inside the text are kept ("a\n\nb" gives
// "a", "", "b"), and ParseCpuInfo relies on them to end blocks; a final newline adds no empty
// line, and empty text gives no lines.
std::vector<std::string_view> Lines(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    pos = end + 1;
  }
  return lines;
}

// Gives the fallback when TryStrToInt64 rejects the text or the value is outside the int range.
int IntOr(std::string_view text, int fallback) {
  std::int64_t value = 0;
  if (!TryStrToInt64(text, value) || value < INT32_MIN || value > INT32_MAX) return fallback;
  return static_cast<int>(value);
}

// A shell-style value of os-release: "quoted", 'quoted' or bare, with backslash escapes.
std::string UnquoteValue(std::string_view value) {
  std::string result;
  char quote = 0;
  for (std::size_t i = 0; i < value.size(); ++i) {
    char c = value[i];
    // A quote opens only outside quotes; a quote of the other kind inside is kept as a character,
    // so "it's" stays intact.
    if (quote == 0 && (c == '"' || c == '\'')) {
      quote = c;
    } else if (quote != 0 && c == quote) {
      quote = 0;
    } else if (c == '\\' && quote != '\'' && i + 1 < value.size()) {
      result += value[++i];
    } else if (quote == 0 && c == '#') {
      break;
    } else {
      result += c;
    }
  }
  return Trim(result);
}

// At most eight hex digits, so the result cannot overflow 32 bits; on failure `value` is left
// untouched.
bool UnhexU32(std::string_view text, std::uint32_t& value) {
  if (text.empty() || text.size() > 8) return false;
  std::uint32_t result = 0;
  for (char c : text) {
    int digit = HexDigitValue(c);
    if (digit < 0) return false;
    result = result * 16 + static_cast<std::uint32_t>(digit);
  }
  value = result;
  return true;
}

// A backslash followed by three octal digits becomes that byte: "\040" is 4*8 = 32, a space. Any
// other backslash is copied unchanged.
std::string DecodeMountField(std::string_view field) {
  std::string result;
  for (std::size_t i = 0; i < field.size(); ++i) {
    if (field[i] == '\\' && i + 3 < field.size()) {
      std::string_view digits = field.substr(i + 1, 3);
      if (digits.size() == 3 &&
          std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '7'; })) {
        result +=
            static_cast<char>((digits[0] - '0') * 64 + (digits[1] - '0') * 8 + (digits[2] - '0'));
        i += 3;
        continue;
      }
    }
    result += field[i];
  }
  return result;
}

// Days since 1970-01-01 to a civil date (proleptic Gregorian).
void CivilFromDays(std::int64_t days, int& year, int& month, int& day) {
  // Counts from a year that starts on 1 March, so the leap day is the last day of its year; 146097
  // is the number of days in 400 Gregorian years. Trace for days = 0: era 4, doe 135080, yoe 369,
  // doy 306, mp 10, which gives day 1, month 1 and year 1970.
  days += 719468;
  // Floor division, so negative day counts fall into the earlier 400-year era.
  std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  std::int64_t doe = days - era * 146097;
  std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  std::int64_t y = yoe + era * 400;
  std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  std::int64_t mp = (5 * doy + 2) / 153;
  day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  year = static_cast<int>(y + (month <= 2 ? 1 : 0));
}

// utmp text fields need not end in a zero byte; strnlen stops at the field size either way.
std::string FixedText(const char* data, std::size_t size) {
  return std::string(data, strnlen(data, size));
}

}  // namespace

// Lines without '=' or starting with '#' are skipped, as are unknown keys; a key given twice keeps
// its last value.
TOsRelease ParseOsRelease(std::string_view text) {
  TOsRelease release;
  for (std::string_view line : Lines(text)) {
    std::string trimmed = Trim(line);
    if (trimmed.empty() || trimmed.front() == '#') continue;
    std::size_t eq = trimmed.find('=');
    if (eq == std::string::npos) continue;
    std::string key = Trim(std::string_view(trimmed).substr(0, eq));
    std::string value = UnquoteValue(std::string_view(trimmed).substr(eq + 1));
    if (key == "PRETTY_NAME") {
      release.PrettyName = value;
    } else if (key == "NAME") {
      release.Name = value;
    } else if (key == "VERSION") {
      release.Version = value;
    } else if (key == "VERSION_ID") {
      release.VersionId = value;
    } else if (key == "ID") {
      release.Id = value;
    }
  }
  return release;
}

// NAME "Debian" and VERSION "12" without PRETTY_NAME give "Debian 12".
std::string OsProductName(const TOsRelease& release) {
  if (!release.PrettyName.empty()) return release.PrettyName;
  if (!release.Name.empty()) {
    return release.Version.empty() ? release.Name : release.Name + " " + release.Version;
  }
  return "Linux";
}

// Reads up to three dot-separated runs of digits and stops at the first other character:
// "6.1.0-18-amd64" gives 6.1.0, and "5.15" gives 5.15.0.
TKernelVersion ParseKernelRelease(std::string_view release) {
  TKernelVersion version;
  int* parts[] = {&version.Major, &version.Minor, &version.Patch};
  std::size_t pos = 0;
  for (int* part : parts) {
    std::size_t start = pos;
    // A run is capped at nine digits so that it fits an int; a longer run stops there, and because
    // the next character is a digit, not a dot, parsing ends.
    while (pos < release.size() && release[pos] >= '0' && release[pos] <= '9' && pos - start < 9) {
      ++pos;
    }
    if (pos == start) break;
    *part = IntOr(release.substr(start, pos - start), 0);
    if (pos >= release.size() || release[pos] != '.') break;
    ++pos;
  }
  return version;
}

// A block starts at each "processor" line and ends at a blank line, at the next "processor" line
// or at the end of the text; lines before the first block are ignored.
std::vector<TCpuInfoEntry> ParseCpuInfo(std::string_view text) {
  std::vector<TCpuInfoEntry> entries;
  TCpuInfoEntry current;
  bool open = false;
  auto flush = [&] {
    if (open) entries.push_back(current);
    current = TCpuInfoEntry{};
    open = false;
  };
  for (std::string_view line : Lines(text)) {
    std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) {
      // A non-blank line without a colon neither closes the block nor adds to it.
      if (Trim(line).empty()) flush();
      continue;
    }
    std::string key = Trim(line.substr(0, colon));
    std::string value = Trim(line.substr(colon + 1));
    if (key == "processor") {
      // Some kernels print no blank line between blocks.
      if (open) flush();
      current.Processor = IntOr(value, -1);
      open = true;
      continue;
    }
    if (!open) continue;
    if (key == "vendor_id") {
      current.VendorId = value;
    } else if (key == "model name") {
      current.ModelName = value;
    } else if (key == "cpu family") {
      current.Family = IntOr(value, -1);
    } else if (key == "model") {
      current.Model = IntOr(value, -1);
    } else if (key == "stepping") {
      current.Stepping = IntOr(value, -1);
    } else if (key == "cpu MHz") {
      double mhz = 0;
      // Only a finite speed between 0 and 1e7 MHz is taken; otherwise Mhz stays 0.
      if (TryStrToFloat(value, mhz) && std::isfinite(mhz) && mhz > 0 && mhz < 1e7)
        current.Mhz = mhz;
    } else if (key == "physical id") {
      current.PhysicalId = IntOr(value, -1);
    } else if (key == "core id") {
      current.CoreId = IntOr(value, -1);
    } else if (key == "cpu cores") {
      current.CpuCores = IntOr(value, -1);
    }
  }
  // Keeps the last block when the text does not end with a blank line.
  flush();
  return entries;
}

// std::map returns packages in ascending physical id. Entries without a physical id join package
// 0, together with any entry whose id really is 0.
std::vector<TCpuPackage> GroupCpuPackages(const std::vector<TCpuInfoEntry>& entries) {
  std::map<int, TCpuPackage> packages;
  std::map<int, std::set<int>> cores;
  for (const TCpuInfoEntry& entry : entries) {
    int id = entry.PhysicalId < 0 ? 0 : entry.PhysicalId;
    auto [it, added] = packages.try_emplace(id);
    TCpuPackage& package = it->second;
    if (added) {
      package.PhysicalId = id;
      package.First = entry;
    }
    package.LogicalProcessors++;
    package.Processors.push_back(entry.Processor);
    // An entry without a core id counts as a core of its own, keyed by its processor number.
    cores[id].insert(entry.CoreId < 0 ? entry.Processor : entry.CoreId);
  }
  std::vector<TCpuPackage> result;
  for (auto& [id, package] : packages) {
    int counted = static_cast<int>(cores[id].size());
    package.Cores = package.First.CpuCores > 0 ? package.First.CpuCores : counted;
    result.push_back(std::move(package));
  }
  return result;
}

std::string ProcessorDescription(const TCpuInfoEntry& entry, std::string_view machine) {
  // Machines not matched below, such as "i686", keep "x86".
  std::string prefix = "x86";
  if (machine == "x86_64") {
    prefix = entry.VendorId == "AuthenticAMD" ? "AMD64" : "Intel64";
  } else if (machine == "ia64") {
    prefix = "ia64";
  } else if (machine.starts_with("arm") || machine == "aarch64") {
    prefix = machine == "aarch64" ? "ARMv8 (64-bit)" : "ARM";
  }
  // Without a family only the prefix is returned; a missing model or stepping prints as 0, e.g.
  // "Intel64 Family 6 Model 85 Stepping 4" for an x86_64 entry of any vendor other than
  // AuthenticAMD.
  if (entry.Family < 0) return prefix;
  return prefix + " Family " + IntToStr(entry.Family) + " Model " +
         IntToStr(std::max(entry.Model, 0)) + " Stepping " + IntToStr(std::max(entry.Stepping, 0));
}

// The key must equal the whole text before the colon, without trimming. The first matching line
// decides: a non-digit value, an overflow or a unit other than "kB" gives nothing, while a value
// without a unit is accepted.
std::optional<std::uint64_t> MemInfoKb(std::string_view text, std::string_view key) {
  for (std::string_view line : Lines(text)) {
    std::size_t colon = line.find(':');
    if (colon == std::string_view::npos || line.substr(0, colon) != key) continue;
    std::vector<std::string_view> fields = Fields(line.substr(colon + 1));
    if (fields.empty()) return std::nullopt;
    std::uint64_t value = 0;
    for (char c : fields[0]) {
      // Rejects the digit once value * 10 + 9 could exceed UINT64_MAX.
      if (c < '0' || c > '9' || value > UINT64_MAX / 10 - 9) return std::nullopt;
      value = value * 10 + static_cast<std::uint64_t>(c - '0');
    }
    if (fields.size() > 1 && fields[1] != "kB") return std::nullopt;
    return value;
  }
  return std::nullopt;
}

std::vector<TMountEntry> ParseMounts(std::string_view text) {
  std::vector<TMountEntry> mounts;
  for (std::string_view line : Lines(text)) {
    std::vector<std::string_view> fields = Fields(line);
    // Needs source, mount point and type; the options field is optional.
    if (fields.size() < 3) continue;
    TMountEntry entry;
    entry.Source = DecodeMountField(fields[0]);
    entry.MountPoint = DecodeMountField(fields[1]);
    entry.FsType = DecodeMountField(fields[2]);
    if (fields.size() > 3) entry.Options = DecodeMountField(fields[3]);
    // Checked after decoding, so an escaped mount point still has to begin with '/'.
    if (entry.MountPoint.empty() || entry.MountPoint.front() != '/') continue;
    mounts.push_back(std::move(entry));
  }
  return mounts;
}

bool IsPseudoFileSystem(std::string_view fsType) {
  static const char* const kPseudo[] = {"proc",
                                        "sysfs",
                                        "tmpfs",
                                        "devtmpfs",
                                        "devpts",
                                        "securityfs",
                                        "pstore",
                                        "debugfs",
                                        "tracefs",
                                        "configfs",
                                        "fusectl",
                                        "mqueue",
                                        "hugetlbfs",
                                        "bpf",
                                        "autofs",
                                        "binfmt_misc",
                                        "rpc_pipefs",
                                        "nsfs",
                                        "efivarfs",
                                        "ramfs",
                                        "squashfs",
                                        "overlay",
                                        "selinuxfs",
                                        "nfsd",
                                        "rootfs",
                                        "cpuset",
                                        "aufs",
                                        "shm",
                                        "none",
                                        "fuse.lxcfs",
                                        "fuse.gvfsd-fuse",
                                        "fuse.portal",
                                        "fuse.snapfuse",
                                        "devfs",
                                        "usbfs",
                                        "binder",
                                        "zsmalloc",
                                        "sockfs",
                                        "pipefs",
                                        "anon_inodefs",
                                        "cgroup"};
  // Covers every type beginning with "cgroup", e.g. "cgroup2"; the list below matches whole,
  // case-sensitive names only.
  if (fsType.starts_with("cgroup")) return true;
  return std::any_of(std::begin(kPseudo), std::end(kPseudo),
                     [&](const char* name) { return fsType == name; });
}

bool IsNetworkFileSystem(std::string_view fsType) {
  static const char* const kNetwork[] = {
      "nfs",       "nfs4", "cifs",       "smb3",  "smbfs",          "ncpfs",  "afs",  "ceph",
      "glusterfs", "9p",   "fuse.sshfs", "davfs", "fuse.glusterfs", "lustre", "gfs2", "ocfs2"};
  // Whole, case-sensitive names only.
  return std::any_of(std::begin(kNetwork), std::end(kNetwork),
                     [&](const char* name) { return fsType == name; });
}

std::vector<TMountEntry> SelectDriveMounts(const std::vector<TMountEntry>& mounts) {
  // A later mount on the same point hides the earlier one.
  std::vector<TMountEntry> visible;
  for (const TMountEntry& mount : mounts) {
    auto same = std::find_if(visible.begin(), visible.end(), [&](const TMountEntry& other) {
      return other.MountPoint == mount.MountPoint;
    });
    // The earlier entry is removed and the later one appended, so the visible mount takes the
    // position of the later mount.
    if (same != visible.end()) visible.erase(same);
    visible.push_back(mount);
  }
  std::vector<TMountEntry> result;
  auto root = std::find_if(visible.begin(), visible.end(),
                           [](const TMountEntry& m) { return m.MountPoint == "/"; });
  // The root is always first and is kept even when its type is a pseudo file system.
  if (root != visible.end()) result.push_back(*root);
  std::set<std::string> devices;
  // Recording the root's device drops later mounts of that device, e.g. /dev/sda1 bind-mounted
  // again on /srv.
  if (root != visible.end() && root->Source.starts_with("/")) devices.insert(root->Source);
  for (const TMountEntry& mount : visible) {
    if (mount.MountPoint == "/" || IsPseudoFileSystem(mount.FsType)) continue;
    // One volume has one drive, however often it is mounted (bind mounts).
    if (mount.Source.starts_with("/") && !devices.insert(mount.Source).second) continue;
    result.push_back(mount);
  }
  return result;
}

std::optional<std::string> DriveLetter(std::size_t index) {
  // C through Z are 24 letters: index 0 is "C:", 23 is "Z:", and 24 or more gives nothing.
  if (index >= 24) return std::nullopt;
  return std::string(1, static_cast<char>('C' + index)) + ":";
}

std::vector<TRouteEntry> ParseRoutes(std::string_view text) {
  std::vector<TRouteEntry> routes;
  bool header = true;
  for (std::string_view line : Lines(text)) {
    if (header) {
      header = false;
      // Only the first line is skipped, and only when it is the "Iface" header.
      if (line.starts_with("Iface")) continue;
    }
    std::vector<std::string_view> fields = Fields(line);
    // Fields used: 0 interface, 1 destination, 2 gateway, 3 flags, 6 metric, 7 mask; a bad hex
    // field drops the whole line.
    if (fields.size() < 8) continue;
    TRouteEntry route;
    std::uint32_t flags = 0;
    if (!UnhexU32(fields[1], route.Destination) || !UnhexU32(fields[2], route.Gateway) ||
        !UnhexU32(fields[3], flags) || !UnhexU32(fields[7], route.Mask)) {
      continue;
    }
    route.Interface = std::string(fields[0]);
    route.Flags = flags;
    // A negative or unreadable metric becomes 0.
    route.Metric = std::max(IntOr(fields[6], 0), 0);
    routes.push_back(std::move(route));
  }
  return routes;
}

std::string Ipv4Text(std::uint32_t networkOrder) {
  in_addr address{};
  // The bytes are copied as they are, without a byte swap, since the kernel prints the in-memory
  // form of the network-order address.
  std::memcpy(&address, &networkOrder, sizeof networkOrder);
  char text[INET_ADDRSTRLEN] = {};
  if (::inet_ntop(AF_INET, &address, text, sizeof text) == nullptr) return "0.0.0.0";
  return text;
}

std::vector<TGateway> DefaultGateways(const std::vector<TRouteEntry>& routes,
                                      std::string_view interfaceName) {
  constexpr unsigned kRouteUp = 0x1;
  constexpr unsigned kRouteGateway = 0x2;
  std::vector<TGateway> result;
  for (const TRouteEntry& route : routes) {
    // A default route has destination 0 and mask 0.
    if (route.Interface != interfaceName || route.Destination != 0 || route.Mask != 0) continue;
    // Both the up flag and the gateway flag must be set.
    if ((route.Flags & (kRouteUp | kRouteGateway)) != (kRouteUp | kRouteGateway)) continue;
    if (route.Gateway == 0) continue;
    result.push_back({Ipv4Text(route.Gateway), route.Metric});
  }
  // stable_sort keeps file order among routes with equal metrics.
  std::stable_sort(result.begin(), result.end(),
                   [](const TGateway& a, const TGateway& b) { return a.Metric < b.Metric; });
  return result;
}

std::optional<std::int64_t> ParseBootTime(std::string_view statText) {
  for (std::string_view line : Lines(statText)) {
    std::vector<std::string_view> fields = Fields(line);
    // The first "btime" line decides; an unreadable or non-positive value gives nothing.
    if (fields.size() < 2 || fields[0] != "btime") continue;
    std::int64_t value = 0;
    if (!TryStrToInt64(fields[1], value) || value <= 0) return std::nullopt;
    return value;
  }
  return std::nullopt;
}

std::vector<TUtmpLogin> ParseUtmp(std::string_view bytes) {
  std::vector<TUtmpLogin> logins;
  // Records are sizeof(utmp) bytes of this build; a partial record at the end is ignored, and
  // memcpy avoids reading a misaligned record in place.
  for (std::size_t pos = 0; pos + sizeof(utmp) <= bytes.size(); pos += sizeof(utmp)) {
    utmp record;
    std::memcpy(&record, bytes.data() + pos, sizeof record);
    if (record.ut_type != USER_PROCESS) continue;
    TUtmpLogin login;
    login.User = FixedText(record.ut_user, sizeof record.ut_user);
    login.Line = FixedText(record.ut_line, sizeof record.ut_line);
    login.Host = FixedText(record.ut_host, sizeof record.ut_host);
    login.Pid = record.ut_pid;
    // Records with an empty user name are dropped.
    if (login.User.empty()) continue;
    logins.push_back(std::move(login));
  }
  return logins;
}

bool IsConsoleLogin(const TUtmpLogin& login) {
  const std::string& line = login.Line;
  if (line == "console") return true;
  // A local X display (":0"); a remote one carries the remote host.
  if (line.starts_with(":")) return login.Host.empty() || login.Host.starts_with(":");
  // "tty" followed only by digits, as in "tty1"; "ttyS0" and bare "tty" are not console logins.
  if (line.starts_with("tty") && line.size() > 3) {
    return std::all_of(line.begin() + 3, line.end(), [](char c) { return c >= '0' && c <= '9'; });
  }
  return false;
}

TResolverConfig ParseResolvConf(std::string_view text) {
  TResolverConfig config;
  std::string firstSearch;
  for (std::string_view line : Lines(text)) {
    std::vector<std::string_view> fields = Fields(line);
    // Lines with a keyword but no value, and comment lines starting with '#' or ';', are skipped;
    // only the first value after a keyword is read.
    if (fields.size() < 2 || fields[0].starts_with("#") || fields[0].starts_with(";")) continue;
    if (fields[0] == "domain") {
      // A later "domain" line replaces an earlier one.
      config.Domain = std::string(fields[1]);
    } else if (fields[0] == "search" && firstSearch.empty()) {
      firstSearch = std::string(fields[1]);
    } else if (fields[0] == "nameserver") {
      config.Servers.emplace_back(fields[1]);
    }
  }
  if (config.Domain.empty()) config.Domain = firstSearch;
  // A domain of "." means no domain.
  if (config.Domain == ".") config.Domain.clear();
  return config;
}

std::string CimDateTime(std::int64_t unixSeconds, int microseconds, int offsetMinutes) {
  // Years 0 to 9999 fit the text; anything far outside is no date at all.
  constexpr std::int64_t kLimit = 400LL * 366 * 86400 * 100;
  if (unixSeconds < -kLimit || unixSeconds > kLimit || std::abs(offsetMinutes) > 24 * 60) return "";
  std::int64_t local = unixSeconds + static_cast<std::int64_t>(offsetMinutes) * 60;
  // Floor division, so a moment before midnight lands on the previous day: local = -1 gives days
  // -1 and secondsOfDay 86399, which is 1969-12-31 23:59:59.
  std::int64_t days = local >= 0 ? local / 86400 : (local - 86399) / 86400;
  std::int64_t secondsOfDay = local - days * 86400;
  int year = 0;
  int month = 0;
  int day = 0;
  CivilFromDays(days, year, month, day);
  if (year < 0 || year > 9999) return "";
  char text[96];
  // Example: 0 seconds, 0 microseconds and offset 60 give "19700101010000.000000+060".
  std::snprintf(text, sizeof text, "%04d%02d%02d%02d%02d%02d.%06d%c%03d", year, month, day,
                static_cast<int>(secondsOfDay / 3600), static_cast<int>(secondsOfDay / 60 % 60),
                static_cast<int>(secondsOfDay % 60), std::clamp(microseconds, 0, 999999),
                offsetMinutes < 0 ? '-' : '+', std::min(std::abs(offsetMinutes), 999));
  return text;
}

int LocalUtcOffsetMinutes(std::int64_t unixSeconds) {
  time_t moment = static_cast<time_t>(unixSeconds);
  tm parts{};
  if (::localtime_r(&moment, &parts) == nullptr) return 0;
  // tm_gmtoff is seconds east of UTC: 19800 gives 330. A failing localtime_r gives 0.
  return static_cast<int>(parts.tm_gmtoff / 60);
}

std::string LocalCimDateTime(std::int64_t unixSeconds, int microseconds) {
  // The offset is taken at the moment itself, so the daylight-saving state of that moment applies.
  return CimDateTime(unixSeconds, microseconds, LocalUtcOffsetMinutes(unixSeconds));
}

}  // namespace quenlar
