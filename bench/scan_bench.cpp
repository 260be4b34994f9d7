// One complete scan run of a generated lab by the real probe (skarvo, a child process), with
// every pass due: its wall time and rate, its CPU time and peak memory as the kernel accounts
// them, and how close the wall time comes to the CPU floor (CPU time spread over every core).
// With a delay per call on every host the run waits on its hosts, so the figure that matters is
// the software pass's rate against the ideal one: MaxThreads workers that never wait for each
// other, each host taking as long as collecting it alone takes (measured in this process for
// every host of the lab, with the sleeps added up instead of slept).
//
// Usage: scan_bench [--hosts N] [--delay-ms D] [--all-online] [--folder DIR]
//   defaults: 2000 hosts, no delay (the generator's few slow hosts are made fast too), offline
//   hosts as generated; the run's folder (lab, machine root, data directory, skarvo's console
//   output) is a new one under $TMPDIR or /tmp, removed afterwards, unless --folder names a new
//   or empty one to keep. skarvo is taken from $QUENLAR_BIN_DIR, or else from this program's
//   folder, with the template database and upgrade scripts beside it. Needs root (the lab's
//   hosts answer real ICMP echoes).
#include <algorithm>
#include <atomic>
#include <charconv>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "collect/collection_manager.h"
#include "config/reg_settings.h"
#include "discovery/name_resolution.h"
#include "discovery/ping_host.h"
#include "lab/current_lab.h"
#include "lab/lab_backends.h"
#include "labgen/lab_generator.h"
#include "platform/registry/registry.h"
#include "storage/event_log.h"
#include "storage/jet/dm_quenlar_db.h"
#include "storage/native/software_database.h"
#include "util/clock.h"
#include "util/date_time.h"

#include "bench_support.h"
#include "child_process.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr std::uint64_t kSeed = 20261213;
constexpr int kMaxThreads = 40;
constexpr double kGoalWallOverCpuFloor = 1.5;

struct TOptions {
  std::size_t hosts = 2000;
  int delayMs = 0;
  bool allOnline = false;
  fs::path folder;
};

// How long the software pass's collection of each host takes when it has a worker to itself.
struct TLatency {
  std::size_t hosts = 0;
  double meanSeconds = 0, longestSeconds = 0;
};

// One pass as the event log shows it: from its "Scanning N computers ..." record to the next
// pass's (the last one to "End scan"), so the saves between passes are included.
struct TPassTime {
  std::string name;
  long computers = 0;
  double seconds = 0;
};

double Seconds(Clock::duration duration) {
  return std::chrono::duration<double>(duration).count();
}

// The 1-minute load average: other work on the machine takes cores from the run.
std::string LoadAverage() {
  std::ifstream loadavg("/proc/loadavg");
  std::string value;
  loadavg >> value;
  return value.empty() ? "unknown" : value;
}

// The lab with every host's delay set to `delayMs` and, when asked, every host online.
quenlar::TGeneratedLab MakeLab(const TOptions& options, quenlar::TLabGeneratorOptions& generator) {
  generator.hosts = options.hosts;
  generator.seed = kSeed;
  quenlar::TGeneratedLab lab = quenlar::GenerateLab(generator);
  for (quenlar::TLabHost& host : lab.hosts) {
    host.faults.delayMs = options.delayMs;
    if (options.allOnline) host.online = true;
  }
  return lab;
}

// The machine-wide values the probe starts from, in the machine root named by the environment.
void WriteRegistryValues(const fs::path& dataDir, const fs::path& templateDb) {
  quenlar::TRegistry registry(quenlar::TRootKey::LocalMachine);
  if (!registry.OpenKey(quenlar::kQuenlarServerKey, true)) {
    throw std::runtime_error("cannot create the registry key " +
                             std::string(quenlar::kQuenlarServerKey) + ": " +
                             quenlar::RegistryErrorText(registry.LastError()));
  }
  registry.WriteString("DataDir", dataDir.string());
  registry.WriteString("JetDB", templateDb.string());
}

// Settings with every pass due on every computer (intervals of 0 days) and the lab's domains as
// the discovery sources, listed through their WinNT containers.
void WriteSettings(const fs::path& dataDir, const std::vector<quenlar::TLabDomain>& domains) {
  std::ofstream ini(dataDir / "qsr.ini", std::ios::binary);
  ini << "[SectMain]\r\nVerbose=0\r\nMaxThreads=" << kMaxThreads
      << "\r\nSoftwareInfoInterval=0\r\nMachineInfoInterval=0\r\nUserInfoInterval=0\r\n"
         "PingInfoInterval=0\r\n\r\n[Domains]\r\n";
  for (std::size_t i = 0; i < domains.size(); ++i) {
    ini << "Domains" << i << "=WinNT://" << domains[i].name << "\r\n";
  }
  if (!ini.flush()) throw std::runtime_error("cannot write " + (dataDir / "qsr.ini").string());
}

// The real clock, except that a sleep (a lab host's delay per call, an offline host's echo
// time-out) returns at once and is added up: one host after another, every host of the lab is
// timed as if it had slept, without the hours that sleeping through them would take.
class TSleepCountingClock final : public quenlar::TClock {
 public:
  explicit TSleepCountingClock(std::shared_ptr<quenlar::TClock> real) : real_(std::move(real)) {}

  quenlar::TDateTime Now() override { return real_->Now(); }
  TTimePoint Monotonic() override { return real_->Monotonic(); }
  void SleepUntil(TTimePoint deadline) override {
    const TTimePoint now = real_->Monotonic();
    if (deadline > now) slept_ += (deadline - now).count();
  }
  bool WaitUntil(std::condition_variable& cv, std::unique_lock<std::mutex>& lock,
                 TTimePoint deadline, const std::function<bool()>& ready) override {
    return real_->WaitUntil(cv, lock, deadline, ready);
  }
  double SleptSeconds() const { return Seconds(TDuration(slept_.load())); }

 private:
  const std::shared_ptr<quenlar::TClock> real_;
  std::atomic<TDuration::rep> slept_{0};
};

// One host as a detail worker of the software pass examines it: resolve, echo, connect, machine
// steps, software; a host that fails a step ends there, as it ends the worker's turn.
void CollectLikeWorker(const std::string& name) {
  const quenlar::TLogEvent ignore = [](const std::string&, int, const std::string&,
                                       const std::string&) {};
  quenlar::TCollectionManager manager;
  try {
    if (!quenlar::ResolveAndCheckIPAddress(name, nullptr, ignore).allowed) return;
    if (!quenlar::PingHost(name, ignore).Success) return;
    if (manager.Connect(name, true, "", "", "")) {
      manager.GetMachineInfo();
      quenlar::TMachineInfoRec_QS2 record = manager.MachineInfoRec();
      manager.GetSoftwareInfo(record.OSProductName, record.VersionMajor);
    }
  } catch (const std::exception&) {
    // A failed step ends the host's turn, as in the worker.
  }
  manager.Disconnect();
}

// Every host of the lab collected alone, one after another: its latency is the time the
// collection took plus the time it slept.
TLatency MeasureLatency(const fs::path& lab) {
  quenlar::InstallLabBackends(lab);
  auto clock = std::make_shared<TSleepCountingClock>(quenlar::CurrentClock());
  std::shared_ptr<quenlar::TClock> real = quenlar::InstallClock(clock);
  TLatency latency;
  double total = 0;
  try {
    for (const quenlar::TLabHost& host : quenlar::CurrentLab()->Hosts()) {
      const double sleptBefore = clock->SleptSeconds();
      const auto start = Clock::now();
      CollectLikeWorker(host.name);
      const double seconds = Seconds(Clock::now() - start) + clock->SleptSeconds() - sleptBefore;
      total += seconds;
      latency.longestSeconds = std::max(latency.longestSeconds, seconds);
      ++latency.hosts;
    }
  } catch (...) {
    quenlar::InstallClock(real);
    throw;
  }
  quenlar::InstallClock(real);
  quenlar::RemoveLabBackends();
  if (latency.hosts == 0) throw std::runtime_error("the lab has no hosts");
  latency.meanSeconds = total / static_cast<double>(latency.hosts);
  return latency;
}

// The computers the run stored: in the native store and in the inventory database.
std::pair<std::size_t, std::size_t> StoredComputers(const fs::path& dataDir) {
  quenlar::TSoftwareDataBase native;
  std::string error;
  if (!native.LoadReadOnly((dataDir / "Probe.cmp").string(), error)) {
    throw std::runtime_error("cannot read the native store: " + error);
  }
  quenlar::TStringList nativeComputers;
  native.ComputersGetAll(nativeComputers);

  quenlar::TdmQuenlar_DB database;
  std::string failure;
  database.OnLog = [&failure](const std::string& msg, int, const std::string&, const std::string&) {
    failure = msg;
  };
  database.OpenDatabase((dataDir / "qsr.mdb").string());
  quenlar::TStringList jetComputers;
  database.GetActiveComputers(jetComputers);
  database.CloseDatabase();
  if (!failure.empty()) throw std::runtime_error("cannot read qsr.mdb: " + failure);
  return {nativeComputers.Count(), jetComputers.Count()};
}

// "Scanning 1722 computers for hardware and user information." -> "hardware and user", 1722.
bool ParsePassRecord(const std::string& message, TPassTime& pass) {
  constexpr std::string_view kPrefix = "Scanning ";
  constexpr std::string_view kMiddle = " computers for ";
  if (!message.starts_with(kPrefix)) return false;
  const char* first = message.data() + kPrefix.size();
  auto [end, error] = std::from_chars(first, message.data() + message.size(), pass.computers);
  if (error != std::errc()) return false;
  std::string_view rest(end, message.data() + message.size() - end);
  if (!rest.starts_with(kMiddle)) return false;
  rest.remove_prefix(kMiddle.size());
  for (std::string_view tail : {" information.", " status."}) {
    if (rest.ends_with(tail)) rest.remove_suffix(tail.size());
  }
  pass.name = rest;
  return true;
}

std::vector<TPassTime> PassTimes(const fs::path& eventLog) {
  quenlar::TzsEventArray events;
  quenlar::ReadEventLog(1000000, events, eventLog.string());
  std::vector<TPassTime> passes;
  double passStart = 0;
  for (const quenlar::TzsEventRecord& event : events) {
    TPassTime pass;
    bool starts = ParsePassRecord(event.Message, pass);
    if (!starts && !event.Message.starts_with("End scan")) continue;
    if (!passes.empty() && passes.back().seconds == 0) {
      passes.back().seconds = (event.Time - passStart) * 86400.0;
    }
    if (!starts) break;
    passStart = event.Time;
    passes.push_back(pass);
  }
  return passes;
}

bool ParseNumber(std::string_view text, long& value, long low, long high) {
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size() && value >= low && value <= high;
}

int Usage() {
  std::fputs("usage: scan_bench [--hosts N] [--delay-ms D] [--all-online] [--folder DIR]\n",
             stderr);
  return 2;
}

bool ParseOptions(int argc, char** argv, TOptions& options) {
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    long number = 0;
    if (arg == "--all-online") {
      options.allOnline = true;
    } else if (i + 1 >= argc) {
      return false;
    } else if (arg == "--hosts") {
      if (!ParseNumber(argv[++i], number, 1, 100000)) return false;
      options.hosts = static_cast<std::size_t>(number);
    } else if (arg == "--delay-ms") {
      if (!ParseNumber(argv[++i], number, 0, 60000)) return false;
      options.delayMs = static_cast<int>(number);
    } else if (arg == "--folder") {
      options.folder = argv[++i];
    } else {
      return false;
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  TOptions options;
  if (!ParseOptions(argc, argv, options)) return Usage();
  std::error_code ignored;
  if (!options.folder.empty() && fs::exists(options.folder, ignored) &&
      !fs::is_empty(options.folder, ignored)) {
    std::fprintf(stderr, "scan_bench: %s is not empty; a run needs a new folder\n",
                 options.folder.c_str());
    return 1;
  }
  const quenlar::bench::TBenchFolder folder("scan_bench", options.folder);
  if (folder.Path().empty()) {
    std::perror("scan_bench: mkdtemp");
    return 1;
  }
  const fs::path lab = folder.Path() / "lab";
  const fs::path root = folder.Path() / "root";
  const fs::path dataDir = folder.Path() / "data";
  try {
    const char* binDir = std::getenv("QUENLAR_BIN_DIR");
    const fs::path bin = binDir && *binDir ? fs::path(binDir) : quenlar::bench::ProgramFolder();
    for (const fs::path& needed : {bin / "skarvo", bin / "Quenlar.mdb"}) {
      if (!fs::is_regular_file(needed)) throw std::runtime_error(needed.string() + " is missing");
    }
    fs::create_directories(dataDir);
    // The probe, and this program's own registry writes and lab, work in the run's folder.
    ::setenv("QUENLAR_MACHINE_ROOT", root.c_str(), 1);
    ::setenv("QUENLAR_LAB_DIR", lab.c_str(), 1);
    ::setenv("QUENLAR_NAME_LOOKUP", "lab", 1);

    quenlar::TLabGeneratorOptions generator;
    const quenlar::TGeneratedLab generated = MakeLab(options, generator);
    quenlar::WriteGeneratedLab(lab, generated, generator);
    const auto online = static_cast<std::size_t>(
        std::count_if(generated.hosts.begin(), generated.hosts.end(),
                      [](const quenlar::TLabHost& host) { return host.online; }));
    WriteRegistryValues(dataDir, bin / "Quenlar.mdb");
    WriteSettings(dataDir, generated.domains);
    const TLatency latency = options.delayMs > 0 ? MeasureLatency(lab) : TLatency{};

    const std::string loadBefore = LoadAverage();
    const quenlar::bench::TChildRun run =
        quenlar::bench::RunChild({(bin / "skarvo").string()}, folder.Path() / "skarvo.out");
    if (!run.ExitedWith(0)) {
      throw std::runtime_error("skarvo did not end normally (status " + std::to_string(run.status) +
                               "); see " + (folder.Path() / "skarvo.out").string());
    }
    const auto [nativeStored, jetStored] = StoredComputers(dataDir);
    const std::vector<TPassTime> passes = PassTimes(dataDir / "Skarvo.evt");

    const unsigned cores = std::max(1U, std::thread::hardware_concurrency());
    const double cpuFloor = run.CpuSeconds() / cores;
    const double wallOverFloor = run.wallSeconds / cpuFloor;
    std::printf("hosts in the lab          %zu in %zu domains (%zu online), delay %d ms per call\n",
                generated.hosts.size(), generated.domains.size(), online, options.delayMs);
    std::printf("load average              %s before the run, %s after it\n", loadBefore.c_str(),
                LoadAverage().c_str());
    std::printf("computers stored          %zu in Probe.cmp, %zu in qsr.mdb\n", nativeStored,
                jetStored);
    for (const TPassTime& pass : passes) {
      std::printf("  pass %-20s %5ld computers in %8.2f s\n", pass.name.c_str(), pass.computers,
                  pass.seconds);
    }
    std::printf("wall time                 %.2f s\n", run.wallSeconds);
    std::printf("hosts per second          %.1f\n",
                static_cast<double>(generated.hosts.size()) / run.wallSeconds);
    std::printf("CPU time of skarvo        %.2f s (user %.2f s, system %.2f s)\n", run.CpuSeconds(),
                run.userSeconds, run.systemSeconds);
    std::printf("cores                     %u\n", cores);
    std::printf("CPU floor                 %.2f s (CPU time / cores)\n", cpuFloor);
    std::printf("peak memory of skarvo     %.1f MiB\n", run.peakMemoryKiB / 1024.0);
    // An offline host holds a worker for all its echoes' time-outs; MaxThreads workers wait
    // out the first pass's offline hosts no faster than this, whatever the CPU does.
    const double offlineWait = static_cast<double>(generated.hosts.size() - online) *
                               quenlar::kPingHostTimeoutMs * (1 + quenlar::kPingHostRetries) /
                               1000.0 / kMaxThreads;
    std::printf("time-out floor            %.2f s (offline hosts x %u ms x %d echoes / %d)\n",
                offlineWait, quenlar::kPingHostTimeoutMs, 1 + quenlar::kPingHostRetries,
                kMaxThreads);
    if (options.delayMs == 0) {
      std::printf("wall / CPU floor          %.2f (goal <= %.1f: %s)\n", wallOverFloor,
                  kGoalWallOverCpuFloor,
                  wallOverFloor <= kGoalWallOverCpuFloor ? "met" : "NOT met");
      return 0;
    }
    std::printf("wall / CPU floor          %.2f (no goal: the run waits on its hosts)\n",
                wallOverFloor);
    std::printf("per-host latency          %.3f s mean, %.3f s longest (%zu hosts, each alone)\n",
                latency.meanSeconds, latency.longestSeconds, latency.hosts);
    const double ideal = kMaxThreads / latency.meanSeconds;
    std::printf("ideal rate                %.1f hosts/s (MaxThreads %d / mean latency)\n", ideal,
                kMaxThreads);
    const auto software = std::find_if(passes.begin(), passes.end(), [](const TPassTime& pass) {
      return pass.name.starts_with("software");
    });
    if (software == passes.end() || software->seconds <= 0) {
      throw std::runtime_error("the event log shows no software pass");
    }
    const double measured = static_cast<double>(software->computers) / software->seconds;
    std::printf("software pass rate        %.1f hosts/s\n", measured);
    std::printf("measured / ideal          %.2f\n", measured / ideal);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "scan_bench: %s\n", error.what());
    return 1;
  }
  return 0;
}
