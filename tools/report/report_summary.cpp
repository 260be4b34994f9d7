/*
 * Reduces the loaded computers and installations to counts, then flattens them into the (section,
 * name, value) rows that every output format writes. Summarise makes one pass over the computers,
 * counting states, roles and drives. It makes a second pass over the installations. TCounter
 * groups names without regard to case, and SortByCount orders the groups. SummaryRows must run
 * after Summarise, because it only reads the TReportSummary it is given.
 */
#include "report_summary.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "inventory/server_roles.h"
#include "util/string_list.h"
#include "util/string_utils.h"

namespace quenlar {
namespace {

// Most first; equal counts by name without case, so the order never depends on the store.
void SortByCount(std::vector<TNamedCount>& counts) {
  // Stable sort by count, descending, with ties broken by name without case. Example: {beta 3,
  // Alpha 3, gamma 5} gives gamma, Alpha, beta.
  std::stable_sort(counts.begin(), counts.end(), [](const TNamedCount& a, const TNamedCount& b) {
    if (a.second != b.second) return a.second > b.second;
    return CompareText(a.first, b.first) < 0;
  });
}

// Counts per name, names compared without case; the first spelling met is kept.
class TCounter {
 public:
  void Add(const std::string& name) {
    std::size_t at = 0;
    // `at` is the name's slot in the index, and its object holds the name's position in counts_.
    if (index_.Find(name, at)) {
      ++counts_[static_cast<std::size_t>(index_.Objects(at))].second;
    } else {
      // The position is taken as counts_.size() before the emplace_back, so it is the index the
      // new entry will have.
      index_.Add(name, static_cast<std::int64_t>(counts_.size()));
      counts_.emplace_back(name, 1);
    }
  }
  std::vector<TNamedCount> Sorted() const {
    std::vector<TNamedCount> counts = counts_;
    SortByCount(counts);
    return counts;
  }

 private:
  TStringList index_{true, TDuplicates::Ignore};
  std::vector<TNamedCount> counts_;
};

// Negative values clamp to zero, and the value rounds to whole seconds. Hours are not capped.
// Example: 3725.6 rounds to 3726, which gives 1 h, 62 % 60 = 2 min and 6 s, "01:02:06".
std::string Duration(double seconds) {
  const auto whole = static_cast<std::int64_t>(std::llround(std::max(seconds, 0.0)));
  char text[32];
  std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld", static_cast<long long>(whole / 3600),
                static_cast<long long>(whole / 60 % 60), static_cast<long long>(whole % 60));
  return text;
}

}  // namespace

TReportSummary Summarise(const TReportData& data) {
  TReportSummary summary;
  TCounter osClasses, clusters;
  struct TRole {
    const char* name;
    std::int64_t count = 0;
  };
  // The order of these names must match the `flags` array below entry by entry, because counts are
  // added by index.
  std::vector<TRole> roles = {{"Domain controllers"},
                              {"Primary domain controllers"},
                              {"Backup domain controllers"},
                              {"SQL servers"},
                              {"Time servers"},
                              {"Print servers"},
                              {"Dial-in servers"},
                              {"Terminal servers"},
                              {"Cluster servers"},
                              {"DNS servers"},
                              {"DHCP servers"},
                              {"WINS servers"},
                              {"Domain master browsers"},
                              {"Master browsers"},
                              {"Backup browsers"},
                              {"Potential browsers"}};
  for (const TReportComputer& computer : data.computers) {
    ++summary.computers;
    summary.online += computer.online;
    // Logged-on counts only computers that are also online.
    summary.loggedOn += computer.online && computer.loggedOn;
    summary.virtualMachines += computer.virtualMachine;
    summary.clusterMembers += computer.clusterMember;
    // Blank cluster names still count the member but add no cluster.
    if (computer.clusterMember && !Trim(computer.clusterName).empty()) {
      clusters.Add(Trim(computer.clusterName));
    }
    osClasses.Add(computer.osClass);
    const TServerRoles has = ServerRolesFromType(computer.serverType);
    summary.servers += has.IsServerOS;
    // DNS, DHCP and WINS come from the computer's own fields; every other role is decoded from
    // serverType.
    const bool flags[] = {has.IsDC,
                          has.IsPDC,
                          has.IsBDC,
                          has.IsSQL,
                          has.IsTimeServer,
                          has.IsPrintServer,
                          has.IsDialinServer,
                          has.IsTerminalServer,
                          has.IsMSCSSevrer,
                          computer.dnsServer,
                          computer.dhcpServer,
                          computer.winsServer,
                          has.IsDomainMasterBrowser,
                          has.IsMasterBrowser,
                          has.IsBackupBrowser,
                          has.IsPotentialBrowser};
    for (std::size_t i = 0; i < roles.size(); ++i) roles[i].count += flags[i];
    for (const TReportDrive& drive : computer.drives) {
      ++summary.fixedDrives;
      summary.totalMB += drive.sizeMB;
      summary.freeMB += drive.freeMB;
      // Integer cross-multiplication avoids division. With size 100, free 9 gives 900 < 1000 and
      // is listed, while free 10 gives 1000 < 1000 and is not. Drives of size 0 are skipped.
      if (drive.sizeMB > 0 && drive.freeMB * 100 < drive.sizeMB * kLowDiskPercent) {
        summary.lowDisks.push_back({computer.name, drive.letter, drive.freeMB, drive.sizeMB});
      }
    }
  }
  summary.osClasses = osClasses.Sorted();
  // Only the number of distinct cluster names is kept.
  summary.clusters = static_cast<std::int64_t>(clusters.Sorted().size());
  for (const TRole& role : roles) summary.roles.emplace_back(role.name, role.count);

  // The title and install totals come from the loaded counts. The top list below counts only
  // installs that are not deleted.
  summary.titles = data.titleCount;
  summary.installs = data.installCount;
  TCounter titles;
  for (const TReportInstall& install : data.installs) {
    if (!install.deleted) titles.Add(install.title);
  }
  summary.topTitles = titles.Sorted();
  // Truncation happens after sorting, so the kTopTitles most-installed remain, ties resolved by
  // name.
  if (summary.topTitles.size() > kTopTitles) summary.topTitles.resize(kTopTitles);
  return summary;
}

std::vector<TSummaryRow> SummaryRows(const TReportData& data, const TReportSummary& summary) {
  std::vector<TSummaryRow> rows;
  // Both helpers append in call order, so the order of calls below is the order of the rows in
  // every output format.
  auto text = [&](const char* section, std::string name, std::string value) {
    rows.push_back({section, std::move(name), TReportCell::Text(std::move(value))});
  };
  auto number = [&](const char* section, std::string name, std::int64_t value) {
    rows.push_back({section, std::move(name), TReportCell::Integer(value)});
  };
  text("Store", "Kind", data.storeKind);
  text("Store", "Path", data.storePath);

  number("Computers", "Active", summary.computers);
  number("Computers", "Online", summary.online);
  number("Computers", "Logged on", summary.loggedOn);
  number("Computers", "Servers", summary.servers);
  number("Computers", "Virtual machines", summary.virtualMachines);
  number("Computers", "Cluster members", summary.clusterMembers);
  number("Computers", "Clusters", summary.clusters);
  for (const auto& [name, count] : summary.osClasses) number("Operating systems", name, count);
  for (const auto& [name, count] : summary.roles) number("Server roles", name, count);

  number("Storage", "Fixed drives", summary.fixedDrives);
  number("Storage", "Total MB", summary.totalMB);
  number("Storage", "Free MB", summary.freeMB);
  number("Storage", "Drives under 10 % free", static_cast<std::int64_t>(summary.lowDisks.size()));
  for (const TLowDisk& low : summary.lowDisks) {
    text("Low disk space", low.computer + " " + low.letter,
         std::to_string(low.freeMB) + " of " + std::to_string(low.sizeMB) + " MB free");
  }

  number("Software", "Titles", summary.titles);
  number("Software", "Installations", summary.installs);
  for (const auto& [title, count] : summary.topTitles) number("Most installed", title, count);

  const TReportLastScan& scan = data.lastScan;
  if (scan.present) {
    // A time that cannot be formatted yields an empty value cell, but the row is still written.
    rows.push_back({"Last scan", "Time", TReportCell::Date(scan.time)});
    text("Last scan", "Duration", Duration(scan.durationSeconds));
    number("Last scan", "Mean echo ms", scan.meanEchoMS);
  } else {
    // Without a sample, one row replaces the three scan rows.
    text("Last scan", "Time", "none recorded");
  }
  return rows;
}

}  // namespace quenlar
