// quenlar-report over a collected network: every format of every report agrees with what the
// collection stored and with the lab's facts, from the inventory database and from the native
// store alike.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "file_bytes.h"
#include "inventory/machine_info_conversions.h"
#include "report_data.h"
#include "report_parsing.h"
#include "run_program.h"
#include "scanned_network.h"
#include "storage/jet/dm_quenlar_db.h"
#include "storage/stats/stats_log.h"
#include "util/date_time.h"
#include "util/string_utils.h"

namespace quenlar {
namespace {

// Hosts the lab is generated with; the computers test needs more than half of them, over 15 of 30,
// collected, so a lab where most hosts are skipped fails.
constexpr std::size_t kHosts = 30;

// Which data directory a case reads: both hold the same collected records.
enum class TStore { Database, Native };

struct TCase {
  TStore store;
  std::string format;
};

// Lets gtest show a case readably in failure output, e.g. "native store, csv".
void PrintTo(const TCase& c, std::ostream* out) {
  *out << (c.store == TStore::Database ? "database, " : "native store, ") << c.format;
}

// Names each instantiation, e.g. Database_json; gtest accepts only letters, digits and underscores
// in these names, which every format string keeps to.
std::string Name(const ::testing::TestParamInfo<TCase>& info) {
  return (info.param.store == TStore::Database ? "Database_" : "Native_") + info.param.format;
}

class ReportToolTest : public ::testing::TestWithParam<TCase> {
 protected:
  // Runs once for all six cases, since generating and collecting the network is the slow part and
  // each test only reads it. The stats record goes into the database directory alone, so only that
  // store has a last scan to report.
  static void SetUpTestSuite() {
    network_ = std::make_unique<TScannedNetwork>(kHosts);
    TzsQuenlarServerStats sample;
    sample.TimeStamp = EncodeDateTime(2024, 5, 6, 7, 8, 9, 0);
    // 75 seconds as a fraction of a day; the summary test expects it back as 00:01:15.
    sample.ScanDurationDays = static_cast<float>(75.0 / kSecsPerDay);
    sample.AvgPingMS = 3;
    AppendStatsRecord(sample, (network_->DatabaseDir() / "ScanStats.dat").string());
  }
  // Drops the shared network once every case has run.
  static void TearDownTestSuite() { network_.reset(); }

  static std::string Dir() {
    return (GetParam().store == TStore::Database ? network_->DatabaseDir() : network_->NativeDir())
        .string();
  }

  // Puts the case's data directory and format ahead of the test's own arguments, so a test names
  // only the report and its filters.
  static TProgramRun Report(std::vector<std::string> args) {
    args.insert(args.begin(), {"--data", Dir(), "--format", GetParam().format});
    return RunProgram("quenlar-report", args, {});
  }

  // What the report should call the computer's operating system: the database keeps the name
  // collection read; the native store keeps only the version numbers it derives a name from.
  static std::string ExpectedOS(const TScannedComputer& computer) {
    const TMachineInfoRec_QS2& record = computer.record;
    if (GetParam().store == TStore::Database) return Trim(computer.host.os.caption);
    return OSClassName(record.PlatformID, record.VersionMajor, record.VersionMinor,
                       record.sv101Type, "");
  }

  static std::unique_ptr<TScannedNetwork> network_;
};

std::unique_ptr<TScannedNetwork> ReportToolTest::network_;

TEST_P(ReportToolTest, ComputersAgreeWithTheFacts) {
  const TProgramRun run = Report({"computers"});
  ASSERT_EQ(run.exitCode, 0) << run.errors;
  const auto rows = ParseRows(GetParam().format, run.output);
  const auto& computers = network_->Computers();
  // A bound on the collection itself, so the row checks below cover a real sample and not a
  // handful.
  ASSERT_GT(computers.size(), kHosts / 2);
  // One row per collected computer; with the lookup below this rules out missing and extra rows.
  ASSERT_EQ(rows.size(), computers.size());
  for (const TParsedRow& row : rows) {
    // Keys are upper-case names, so the report may print a name in any case.
    auto found = computers.find(UpperCase(row.at("Name")));
    ASSERT_NE(found, computers.end()) << row.at("Name");
    const TScannedComputer& computer = found->second;
    SCOPED_TRACE(computer.host.name);
    // The report counts only fixed disks; other disk types in the lab host are left out.
    const auto fixed =
        std::count_if(computer.host.disks.begin(), computer.host.disks.end(),
                      [](const TLabDisk& d) { return d.type == TLabDiskType::Fixed; });
    EXPECT_EQ(row.at("Disks"), std::to_string(fixed));
    EXPECT_EQ(row.at("Operating system"), ExpectedOS(computer));
    EXPECT_EQ(row.at("Memory MB"), std::to_string(computer.record.MemTotalPhysicalMB));
    EXPECT_GT(computer.record.MemTotalPhysicalMB, 0);
    EXPECT_EQ(row.at("CPUs"), std::to_string(computer.host.processors.size()));
    EXPECT_EQ(row.at("Address"), computer.record.IPAddressText);
    // Offline hosts were skipped while the network was built, so every row must say online.
    EXPECT_EQ(row.at("Online"), "yes");
    EXPECT_EQ(row.at("SP"), computer.host.os.servicePack);
  }
}

TEST_P(ReportToolTest, SoftwareCountsPerComputerAgreeWithTheStoredLists) {
  const TProgramRun run = Report({"software"});
  ASSERT_EQ(run.exitCode, 0) << run.errors;
  // Rows counted per computer, keyed by upper-case name to match Computers().
  std::map<std::string, std::size_t> counts;
  for (const TParsedRow& row : ParseRows(GetParam().format, run.output)) {
    ++counts[UpperCase(row.at("Computer"))];
    EXPECT_EQ(row.at("Deleted"), "no");
    // The database dates an installation; the native store does not.
    EXPECT_EQ(row.at("First seen").empty(), GetParam().store == TStore::Native);
  }
  // Walks the stored computers instead of the report, so a computer with no rows shows up as a
  // zero; operator[] inserts that zero.
  for (const auto& [name, computer] : network_->Computers()) {
    EXPECT_EQ(counts[name], computer.titles) << name;
  }
}

TEST_P(ReportToolTest, SoftwareOfOneComputerNamedInAnyCase) {
  // The first computer in key order; its name is asked for in lower case while the key is upper
  // case.
  const auto& [name, computer] = *network_->Computers().begin();
  const TProgramRun run = Report({"software", LowerCase(computer.host.name)});
  ASSERT_EQ(run.exitCode, 0) << run.errors;
  const auto rows = ParseRows(GetParam().format, run.output);
  EXPECT_EQ(rows.size(), computer.titles);
  for (const TParsedRow& row : rows) EXPECT_EQ(UpperCase(row.at("Computer")), name);
}

TEST_P(ReportToolTest, SummaryCountsTheComputersSystemsAndSoftware) {
  const TProgramRun run = Report({"summary"});
  ASSERT_EQ(run.exitCode, 0) << run.errors;
  std::map<std::string, std::string> values;
  std::int64_t byOS = 0;
  for (const TParsedRow& row : ParseSummary(GetParam().format, run.output)) {
    // Keys take the form "section/name", e.g. "Computers/Active", so later lookups name a field
    // the way the summary groups it.
    values[row.at("section") + "/" + row.at("name")] = row.at("value");
    // Summed so the check further down proves each computer falls in exactly one operating-system
    // class.
    if (row.at("section") == "Operating systems") byOS += std::stoll(row.at("value"));
  }
  const auto& computers = network_->Computers();
  std::size_t installs = 0;
  std::int64_t totalMB = 0;
  std::map<std::string, std::int64_t> classes;
  for (const auto& [name, computer] : computers) {
    installs += computer.titles;
    for (const auto& drive : computer.record.Drives) totalMB += drive.SizeMB;
    const TMachineInfoRec_QS2& r = computer.record;
    // Unlike ExpectedOS, this passes the product name, so both stores must produce the same
    // classes.
    ++classes[OSClassName(r.PlatformID, r.VersionMajor, r.VersionMinor, r.sv101Type,
                          r.OSProductName)];
  }
  EXPECT_EQ(values["Store/Kind"],
            GetParam().store == TStore::Database ? "inventory database" : "native store");
  EXPECT_EQ(values["Computers/Active"], std::to_string(computers.size()));
  EXPECT_EQ(values["Computers/Online"], std::to_string(computers.size()));
  // Catches a computer counted in two classes or in none.
  EXPECT_EQ(byOS, static_cast<std::int64_t>(computers.size()));
  for (const auto& [osClass, count] : classes) {
    EXPECT_EQ(values["Operating systems/" + osClass], std::to_string(count)) << osClass;
  }
  EXPECT_EQ(values["Software/Installations"], std::to_string(installs));
  EXPECT_EQ(values["Storage/Total MB"], std::to_string(totalMB));
  // The most installed title is on as many computers as the commonest stored title.
  std::map<std::string, std::int64_t> perTitle;
  for (const auto& [name, computer] : computers) {
    for (const std::string& title : computer.titleKeys) ++perTitle[title];
  }
  std::int64_t commonest = 0;
  for (const auto& [title, count] : perTitle) commonest = std::max(commonest, count);
  std::vector<std::int64_t> top;
  for (const TParsedRow& row : ParseSummary(GetParam().format, run.output)) {
    if (row.at("section") == "Most installed") top.push_back(std::stoll(row.at("value")));
  }
  // At most ten titles; with fewer distinct titles stored, the list holds every one of them.
  ASSERT_EQ(top.size(), std::min<std::size_t>(10, perTitle.size()));
  EXPECT_EQ(top.front(), commonest);
  // Sorted ascending when read backwards means the counts never rise down the list; equal counts
  // are allowed.
  EXPECT_TRUE(std::is_sorted(top.rbegin(), top.rend()));
  // Only the database directory received the stats record in SetUpTestSuite, so only it reports a
  // last scan.
  if (GetParam().store == TStore::Database) {
    EXPECT_EQ(values["Last scan/Time"], "2024-05-06 07:08:09");
    EXPECT_EQ(values["Last scan/Duration"], "00:01:15");
    EXPECT_EQ(values["Last scan/Mean echo ms"], "3");
  } else {
    // The native directory has no stats file, and the report falls back to this phrase.
    EXPECT_EQ(values["Last scan/Time"], "none recorded");
  }
}

// Three formats over two stores make six cases, each named by Name, e.g. Native_text.
INSTANTIATE_TEST_SUITE_P(
    AllStoresAndFormats, ReportToolTest,
    ::testing::Values(TCase{TStore::Database, "text"}, TCase{TStore::Database, "csv"},
                      TCase{TStore::Database, "json"}, TCase{TStore::Native, "text"},
                      TCase{TStore::Native, "csv"}, TCase{TStore::Native, "json"}),
    Name);

}  // namespace
}  // namespace quenlar
