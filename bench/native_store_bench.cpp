// Storing a scan of N computers in the native store, about 80 installations each drawn from a
// pool of 3,000 titles, the way the probe stores it (ComputerUpdateHWUserInfo with the online
// flag, then ComputerUpdateInstalls), then the four due lists and a save. Run for N and 2N in
// fresh stores: the ratio of the two runs shows whether the work grows in proportion to the
// data (goal: at most 2.3); each size runs three times and the best times count. The save (backups,
// journal, three files, journal removed) is compared with the plainest durable write of the same
// bytes to the same folder (write, fsync; goal: at most 1.5 times as long), and without fsync for
// information. Loading the saved store again, as the probe and (read-only) the console do, is
// timed too: it checks every header and record. Peak memory is the process's VmHWM.
//
// Usage: native_store_bench [computers] [folder]
//   (defaults: 10000, a new folder under $TMPDIR or /tmp)
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "storage/native/software_database.h"

#include "bench_support.h"

namespace {

using Clock = std::chrono::steady_clock;
using quenlar::TMachineInfoRec_QS2;
using quenlar::TSoftwareDataBase;
using quenlar::TStringList;

constexpr int kTitlePool = 3000;
constexpr int kInstallsPerComputer = 80;
constexpr int kRounds = 3;

double Seconds(Clock::time_point from) {
  return std::chrono::duration<double>(Clock::now() - from).count();
}

[[noreturn]] void Die(const std::string& message) {
  std::fprintf(stderr, "native_store_bench: %s\n", message.c_str());
  std::exit(1);
}

std::vector<std::string> TitlePool() {
  static const char* const kVendors[] = {"Adobe",    "Microsoft", "Mozilla", "Oracle", "Corel",
                                         "Symantec", "Intuit",    "Citrix",  "SAP",    "Autodesk"};
  std::vector<std::string> pool;
  for (int i = 0; i < kTitlePool; ++i) {
    pool.push_back(std::string(kVendors[i % 10]) + " Product " + std::to_string(i / 10) +
                   " version " + std::to_string(i % 7) + "." + std::to_string(i % 13));
  }
  return pool;
}

TMachineInfoRec_QS2 Machine(int index) {
  TMachineInfoRec_QS2 info;
  char name[16];
  std::snprintf(name, sizeof name, "PC%06d", index);
  info.ComputerName = name;
  info.UserName = "user" + std::to_string(index % 997);
  info.LogonDomain = "CORP";
  info.PlatformID = 500;
  info.VersionMajor = index % 5 == 0 ? 5 : 6;
  info.VersionMinor = 1;
  info.sv101Type = index % 50 == 0 ? 0x9003 : 0x1003;
  info.Comment = "Desk " + std::to_string(index);
  info.NetworkSubnetMask = 0x00FFFFFF;
  info.NetworkInfoIP = 0x0A000000u | static_cast<std::uint32_t>(index);
  info.IPAddressText =
      "10.0." + std::to_string(index / 256 % 256) + "." + std::to_string(index % 256);
  info.NetworkInfoMAC = 0x001A2B000000 + index;
  info.Manufacturer = "Dell Inc.";
  info.Model = "OptiPlex 780";
  info.SerialNumber = "SN" + std::to_string(index * 7919);
  info.OSServicePackVersion = "Service Pack 1";
  info.CPUs.resize(
      2, {2400, "Intel64 Family 6 Model 23", "GenuineIntel", "Intel(R) Core(TM)2 Duo", 0});
  info.MemTotalPhysicalMB = 4096;
  info.Drives.push_back({"", "C:", 25000, 25, 100000, false, 0});
  info.Drives.push_back({"", "D:", 125000, 50, 250000, false, 0});
  return info;
}

struct TRunResult {
  double store = 0, due = 0, save = 0, load = 0, readOnlyLoad = 0;
  std::uintmax_t bytes = 0;
};

std::vector<char> ReadAll(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The reference save: the same three files' bytes written to new files, optionally flushed.
double PlainWrite(const std::filesystem::path& folder, bool sync) {
  std::vector<std::vector<char>> contents;
  for (const char* name : {"Probe.cmp", "Probe.ttl", "Probe.ist"}) {
    contents.push_back(ReadAll(folder / name));
  }
  const auto start = Clock::now();
  int i = 0;
  for (const auto& content : contents) {
    const std::filesystem::path file = folder / ("plain" + std::to_string(i++));
    int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) Die("cannot create " + file.string());
    std::size_t done = 0;
    while (done < content.size()) {
      ssize_t written = ::write(fd, content.data() + done, content.size() - done);
      if (written <= 0) Die("cannot write " + file.string());
      done += static_cast<std::size_t>(written);
    }
    if (sync && ::fsync(fd) != 0) Die("cannot flush " + file.string());
    ::close(fd);
  }
  return Seconds(start);
}

TRunResult Run(int computers, const std::filesystem::path& folder,
               const std::vector<std::string>& pool) {
  std::filesystem::create_directories(folder);
  TRunResult result;
  TSoftwareDataBase store;
  std::string error;
  if (!store.Load((folder / "Probe.cmp").string(), error)) Die(error);

  std::mt19937 random(12345);
  std::uniform_int_distribution<int> pick(0, kTitlePool - 1);
  auto start = Clock::now();
  for (int i = 0; i < computers; ++i) {
    const TMachineInfoRec_QS2 info = Machine(i);
    TStringList titles;
    for (int t = 0; t < kInstallsPerComputer; ++t)
      titles.Add(pool[static_cast<std::size_t>(pick(random))]);
    if (!store.ComputerUpdateHWUserInfo(info, true, error)) Die(error);
    if (!store.ComputerUpdateInstalls(info.ComputerName, titles, error)) Die(error);
  }
  result.store = Seconds(start);

  start = Clock::now();
  TStringList list;
  std::size_t due = 0;
  // Everything was just scanned; an interval of minus one day makes every computer due, so the
  // lists come out full as after a day without scans.
  store.ComputersGetDueOnlineUpdate(list, -1.0);
  due += list.Count();
  store.ComputersGetDueHWUpdate(list, true, true, true, -1.0);
  due += list.Count();
  store.ComputersGetDueUserUpdate(list, true, true, true, -1.0);
  due += list.Count();
  store.ComputersGetDueSWUpdate(list, false, false, true, -1.0);
  due += list.Count();
  result.due = Seconds(start);

  // The first save backs up the empty set of the creation; the second is the steady state,
  // whose backup holds a full set.
  if (!store.Save(error)) Die(error);
  start = Clock::now();
  if (!store.Save(error)) Die(error);
  result.save = Seconds(start);
  for (const char* name : {"Probe.cmp", "Probe.ttl", "Probe.ist"}) {
    result.bytes += std::filesystem::file_size(folder / name);
  }
  {
    TSoftwareDataBase loaded;
    start = Clock::now();
    if (!loaded.Load((folder / "Probe.cmp").string(), error)) Die(error);
    result.load = Seconds(start);
  }
  {
    TSoftwareDataBase reader;
    start = Clock::now();
    if (!reader.LoadReadOnly((folder / "Probe.cmp").string(), error)) Die(error);
    result.readOnlyLoad = Seconds(start);
  }
  const quenlar::TNativeStatistics statistics = store.GetStatistics();
  std::printf(
      "%6d computers: store %.3f s, due lists %.4f s (%zu entries), save %.3f s, load %.3f s, "
      "read-only load %.3f s, %lld titles, %lld installations, %.1f MB\n",
      computers, result.store, result.due, due, result.save, result.load, result.readOnlyLoad,
      static_cast<long long>(statistics.Titles), static_cast<long long>(statistics.Installs),
      static_cast<double>(result.bytes) / 1e6);
  return result;
}

}  // namespace

int main(int argc, char** argv) {
  const int computers = argc > 1 ? std::atoi(argv[1]) : 10000;
  if (computers <= 0) Die("the number of computers must be positive");
  const quenlar::bench::TBenchFolder rootFolder("native_store_bench", argc > 2 ? argv[2] : "");
  const std::filesystem::path& root = rootFolder.Path();
  if (root.empty()) Die("cannot create a folder");
  const std::vector<std::string> pool = TitlePool();
  // The best of three runs of each size, as the machine is shared.
  auto best = [&](int count, const std::string& name) {
    TRunResult result;
    for (int round = 0; round < kRounds; ++round) {
      const std::filesystem::path folder = root / (name + std::to_string(round));
      const TRunResult run = Run(count, folder, pool);
      if (round == 0 || run.store + run.due < result.store + result.due) {
        result.store = run.store;
        result.due = run.due;
      }
      if (round == 0 || run.save < result.save) result.save = run.save;
      result.bytes = run.bytes;
      if (round + 1 < kRounds) std::filesystem::remove_all(folder);
    }
    return result;
  };
  const TRunResult small = best(computers, "small");
  const TRunResult large = best(2 * computers, "large");

  const double smallWork = small.store + small.due;
  const double largeWork = large.store + large.due;
  std::printf("ratio %d / %d computers (store + due lists): %.2f (goal <= 2.3)\n", 2 * computers,
              computers, largeWork / smallWork);
  std::printf("ratio including the save: %.2f\n",
              (largeWork + large.save) / (smallWork + small.save));

  const std::filesystem::path last = root / ("large" + std::to_string(kRounds - 1));
  double plainSynced = 0;
  double plainCached = 0;
  for (int round = 0; round < kRounds; ++round) {
    const double synced = PlainWrite(last, true);
    const double cached = PlainWrite(last, false);
    if (round == 0 || synced < plainSynced) plainSynced = synced;
    if (round == 0 || cached < plainCached) plainCached = cached;
  }
  const double mb = static_cast<double>(large.bytes) / 1e6;
  std::printf(
      "save %.1f MB/s, plain write + fsync %.1f MB/s, ratio of times %.2f (goal <= 1.5); "
      "plain write without fsync %.1f MB/s\n",
      mb / large.save, mb / plainSynced, large.save / plainSynced, mb / plainCached);
  std::printf("peak memory (VmHWM): %.1f MB\n",
              static_cast<double>(quenlar::bench::PeakMemoryKiB()) / 1024);
  return 0;
}
