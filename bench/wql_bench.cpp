// Queries per second for each query the collection sends to a computer, answered by the local
// provider and by lab hosts of a generated network, and for the WQL engine alone over synthetic
// services. The gap between the engine and a provider is what building the instances costs per
// query.
//
// Usage: wql_bench   (the machine root and the lab go to a new folder under $TMPDIR or /tmp
//                     and are removed afterwards)
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <string>
#include <vector>

#include "lab/current_lab.h"
#include "lab/lab_backends.h"
#include "labgen/lab_generator.h"
#include "platform/wmi/wmi_services.h"
#include "platform/wmi/wql.h"

#include "bench_support.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr double kSecondsPerQuery = 0.3;
constexpr int kSyntheticServices = 1000;
constexpr std::size_t kLabHosts = 300;
constexpr std::uint64_t kLabSeed = 20110502;
constexpr std::uint32_t kHklm = 0x80000002;
const char* const kUninstall = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall";

const char* const kCollectionQueries[] = {
    "SELECT * FROM Win32_OperatingSystem",
    "SELECT * FROM Win32_ComputerSystem",
    "SELECT * FROM Win32_ComputerSystemProduct",
    "SELECT ChassisTypes FROM Win32_SystemEnclosure",
    "SELECT * FROM Win32_NetworkAdapterConfiguration WHERE IPEnabled = TRUE",
    "SELECT * FROM Win32_Processor",
    "SELECT * FROM Win32_LogicalDisk WHERE DriveType = 3",
    "SELECT Name FROM Win32_Service WHERE State = \"Running\"",
    "SELECT UserName FROM Win32_ComputerSystem",
};

const char* const kEngineQueries[] = {
    "SELECT * FROM Win32_Service",
    "SELECT Name FROM Win32_Service WHERE State = \"Running\"",
    "SELECT Name, PathName FROM Win32_Service WHERE StartMode = 'Auto' AND NOT Started = TRUE",
    "SELECT * FROM Win32_Service WHERE Name = 'Svc0500' OR (PathName IS NULL AND State <> "
    "'Stopped')",
};

double Seconds(Clock::duration duration) {
  return std::chrono::duration<double>(duration).count();
}

struct TRate {
  double perSecond = 0;
  std::size_t rows = 0;
};

// Runs the body for the time given to each query, in a few rounds of at least one run each, and
// returns the best round's rate: the one least disturbed by other load on the machine.
template <typename Body>
TRate Measure(Body body) {
  constexpr int kRounds = 3;
  TRate best;
  for (int round = 0; round < kRounds; ++round) {
    long runs = 0;
    const auto start = Clock::now();
    double elapsed = 0;
    do {
      best.rows = body();
      ++runs;
      elapsed = Seconds(Clock::now() - start);
    } while (elapsed < kSecondsPerQuery / kRounds);
    best.perSecond = std::max(best.perSecond, runs / elapsed);
  }
  return best;
}

// The collection's software pass over one view of the registry provider: the subkeys of the
// uninstall key, each one's value names and its display name.
std::size_t SoftwareTitles(quenlar::TStdRegProv& provider) {
  std::size_t titles = 0;
  quenlar::TRegProvResult keys = provider.EnumKey(kHklm, kUninstall);
  for (const std::string& subkey : keys.Names) {
    const std::string path = std::string(kUninstall) + "\\" + subkey;
    provider.EnumValues(kHklm, path);
    titles += provider.GetStringValue(kHklm, path, "DisplayName").ReturnValue == 0;
  }
  return titles;
}

// Every collection query against one connection; false when one of them failed.
bool MeasureCollectionQueries(quenlar::TWmiServices& services) {
  bool ok = true;
  for (const char* query : kCollectionQueries) {
    try {
      TRate rate = Measure([&] { return services.ExecQuery(query).size(); });
      std::printf("  %10.1f q/s %4zu rows  %s\n", rate.perSecond, rate.rows, query);
    } catch (const std::exception& error) {
      std::printf("  %10s q/s %4s rows  %s  (%s)\n", "failed", "-", query, error.what());
      ok = false;
    }
  }
  return ok;
}

bool RunsCleanly(const quenlar::TLabHost& host) {
  const quenlar::TLabFaults& faults = host.faults;
  return host.online && faults.wmiError == 0 && faults.delayMs == 0 && !faults.registryDenied;
}

// The lab hosts measured: a workstation and a domain controller of the generated network.
std::vector<const quenlar::TLabHost*> LabHostsToMeasure(const quenlar::TLab& lab) {
  const quenlar::TLabHost* workstation = nullptr;
  const quenlar::TLabHost* controller = nullptr;
  for (const quenlar::TLabHost& host : lab.Hosts()) {
    if (!RunsCleanly(host)) continue;
    if (workstation == nullptr && (host.server.type & 0x8000) == 0 &&
        host.server.versionMajor >= 6) {
      workstation = &host;
    }
    if (controller == nullptr && (host.server.type & 0x8) != 0) controller = &host;
  }
  std::vector<const quenlar::TLabHost*> hosts;
  for (const quenlar::TLabHost* host : {workstation, controller}) {
    if (host != nullptr) hosts.push_back(host);
  }
  return hosts;
}

// Every collection query against lab hosts, through the routing as the collection connects.
bool MeasureLabHosts(const fs::path& labFolder) {
  quenlar::TLabGeneratorOptions options;
  options.hosts = kLabHosts;
  options.seed = kLabSeed;
  quenlar::WriteGeneratedLab(labFolder, quenlar::GenerateLab(options), options);
  quenlar::InstallLabBackends(labFolder);
  bool ok = true;
  for (const quenlar::TLabHost* host : LabHostsToMeasure(*quenlar::CurrentLab())) {
    std::printf("lab host %s (%s, %zu services, %zu software entries; %zu-host network)\n",
                host->name.c_str(), host->os.caption.c_str(), host->services.size(),
                host->software.size(), kLabHosts);
    quenlar::TWmiConnectParams params;
    params.MachineName = "\\\\" + host->name;
    std::unique_ptr<quenlar::TWmiServices> services = quenlar::ConnectWmiServices(params);
    if (!MeasureCollectionQueries(*services)) ok = false;
    TRate software = Measure([&] {
      return SoftwareTitles(*services->RegistryProvider(quenlar::TRegProvArch::Bits64)) +
             SoftwareTitles(*services->RegistryProvider(quenlar::TRegProvArch::Bits32));
    });
    std::printf("  %10.1f  /s %4zu rows  software pass (StdRegProv, 64-bit and 32-bit views)\n",
                software.perSecond, software.rows);
  }
  quenlar::RemoveLabBackends();
  return ok;
}

quenlar::TWmiProperty Property(const char* name, quenlar::TWmiValue value, bool key = false) {
  return quenlar::TWmiProperty{name, std::move(value), key, true};
}

// Services shaped like the local provider's: a third running, some without a path.
std::vector<quenlar::TWmiObject> SyntheticServices() {
  using quenlar::TWmiValue;
  std::vector<quenlar::TWmiObject> services;
  services.reserve(kSyntheticServices);
  for (int i = 0; i < kSyntheticServices; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "Svc%04d", i);
    const std::string display = std::string("Synthetic service ") + name;
    const bool running = i % 3 == 0;
    quenlar::TWmiObject service{"Win32_Service", {}};
    service.Properties = {
        Property("Caption", TWmiValue::String(display)),
        Property("Description", TWmiValue::String(display)),
        Property("DisplayName", TWmiValue::String(display)),
        Property("Name", TWmiValue::String(name), true),
        Property("PathName", i % 7 == 0 ? TWmiValue::Null(quenlar::TCimType::String)
                                        : TWmiValue::String(std::string("/usr/sbin/") + name)),
        Property("ServiceType", TWmiValue::String("Own Process")),
        Property("Started", TWmiValue::Boolean(running)),
        Property("StartMode", TWmiValue::String(i % 2 == 0 ? "Auto" : "Manual")),
        Property("State", TWmiValue::String(running ? "Running" : "Stopped")),
        Property("Status", TWmiValue::String("OK")),
    };
    services.push_back(std::move(service));
  }
  return services;
}

}  // namespace

int main() {
  const quenlar::bench::TBenchFolder workFolder("wql_bench");
  const fs::path& machineRoot = workFolder.Path();
  if (machineRoot.empty()) {
    std::perror("mkdtemp");
    return 1;
  }
  // Whatever the provider keeps for this computer goes to the scratch folder.
  ::setenv("QUENLAR_MACHINE_ROOT", machineRoot.c_str(), 1);

  int result = 0;
  try {
    std::printf("local provider (ConnectWmiServices, this computer)\n");
    std::unique_ptr<quenlar::TWmiServices> services =
        quenlar::ConnectWmiServices(quenlar::TWmiConnectParams{});
    if (!MeasureCollectionQueries(*services)) result = 1;

    if (!MeasureLabHosts(machineRoot / "lab")) result = 1;

    std::printf("WQL engine alone (%d synthetic Win32_Service objects)\n", kSyntheticServices);
    const std::vector<quenlar::TWmiObject> instances = SyntheticServices();
    for (const char* text : kEngineQueries) {
      TRate parse = Measure([&] { return quenlar::ParseWql(text).Properties.size(); });
      const quenlar::TWqlQuery query = quenlar::ParseWql(text);
      TRate run = Measure([&] { return quenlar::RunWql(query, instances).size(); });
      TRate both =
          Measure([&] { return quenlar::RunWql(quenlar::ParseWql(text), instances).size(); });
      std::printf("  %10.0f q/s %4zu rows  (parse %.0f/s, run %.0f/s)  %s\n", both.perSecond,
                  both.rows, parse.perSecond, run.perSecond, text);
    }
  } catch (const std::exception& error) {
    std::fprintf(stderr, "wql_bench: %s\n", error.what());
    result = 1;
  }
  return result;
}
