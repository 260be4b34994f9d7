#pragma once
// The figures of the summary report, computed from the loaded rows alone, and their labelled
// rows (section, name, value) that every output format writes.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "report_data.h"
#include "report_table.h"

namespace quenlar {

// Drives with less free space than this share of their size are listed as low on disk.
inline constexpr std::int64_t kLowDiskPercent = 10;
inline constexpr std::size_t kTopTitles = 10;

struct TLowDisk {
  std::string computer, letter;
  std::int64_t freeMB = 0, sizeMB = 0;
};

using TNamedCount = std::pair<std::string, std::int64_t>;

struct TReportSummary {
  std::int64_t computers = 0, online = 0, loggedOn = 0;  // logged on: online with a user
  std::int64_t servers = 0, virtualMachines = 0, clusterMembers = 0, clusters = 0;
  std::vector<TNamedCount> osClasses;  // most computers first
  std::vector<TNamedCount> roles;      // every role, in a fixed order
  std::int64_t fixedDrives = 0, totalMB = 0, freeMB = 0;
  std::vector<TLowDisk> lowDisks;  // by computer, then drive
  std::int64_t titles = 0, installs = 0;
  std::vector<TNamedCount> topTitles;  // most installations first, at most kTopTitles
};

TReportSummary Summarise(const TReportData& data);

struct TSummaryRow {
  std::string section, name;
  TReportCell value;
};

// The summary as rows, store and last scan included.
std::vector<TSummaryRow> SummaryRows(const TReportData& data, const TReportSummary& summary);

}  // namespace quenlar
