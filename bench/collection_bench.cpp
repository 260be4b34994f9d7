// CPU time per computer of a full machine and software collection by one collection manager, as a
// worker runs it: over the hosts of a generated lab (no delays) and over this computer.
//
// Usage: collection_bench [--hosts N]   (default 2000; the lab goes to a new folder under $TMPDIR
//                                        or /tmp and is removed afterwards)
#include <time.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <string>
#include <vector>

#include "collect/collection_manager.h"
#include "lab/current_lab.h"
#include "lab/lab_backends.h"
#include "labgen/lab_generator.h"

#include "bench_support.h"

namespace {

using Clock = std::chrono::steady_clock;

double CpuSeconds() {
  timespec now{};
  ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

struct TResult {
  std::size_t collected = 0, failed = 0;
  double wallSeconds = 0, cpuSeconds = 0;
};

// One worker's cycle per computer: connect, machine steps, software, record, disconnect.
TResult CollectAll(const std::vector<std::string>& names) {
  quenlar::TCollectionManager manager;
  TResult result;
  auto start = Clock::now();
  double cpuStart = CpuSeconds();
  for (const std::string& name : names) {
    try {
      if (manager.Connect(name, true, "", "", "")) {
        manager.GetMachineInfo();
        quenlar::TMachineInfoRec_QS2 rec = manager.MachineInfoRec();
        manager.GetSoftwareInfo(rec.OSProductName, rec.VersionMajor);
        ++result.collected;
      }
    } catch (const std::exception&) {
      ++result.failed;
    }
    manager.Disconnect();
  }
  result.cpuSeconds = CpuSeconds() - cpuStart;
  result.wallSeconds = std::chrono::duration<double>(Clock::now() - start).count();
  return result;
}

void Print(const char* what, const TResult& result) {
  std::size_t total = result.collected + result.failed;
  std::printf("%-28s %5zu computers (%zu failed): %8.1f us CPU and %8.1f us wall per computer\n",
              what, total, result.failed, result.cpuSeconds * 1e6 / static_cast<double>(total),
              result.wallSeconds * 1e6 / static_cast<double>(total));
}

int Usage() {
  std::fputs("usage: collection_bench [--hosts N]\n", stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  quenlar::TLabGeneratorOptions options;
  options.hosts = 2000;
  options.seed = 20261213;
  if (!quenlar::bench::ParseCountOption(argc, argv, "--hosts", options.hosts)) return Usage();
  const quenlar::bench::TBenchFolder workFolder("collection_bench");
  if (workFolder.Path().empty()) {
    std::perror("mkdtemp");
    return 1;
  }
  ::setenv("QUENLAR_MACHINE_ROOT", (workFolder.Path() / "root").c_str(), 1);
  ::setenv("QUENLAR_NAME_LOOKUP", "lab", 1);
  try {
    const std::filesystem::path lab = workFolder.Path() / "lab";
    quenlar::WriteGeneratedLab(lab, quenlar::GenerateLab(options), options);
    quenlar::InstallLabBackends(lab);
    std::vector<std::string> names;
    for (const quenlar::TLabHost& host : quenlar::CurrentLab()->Hosts()) {
      if (host.online && host.faults.delayMs == 0) names.push_back(host.name);
    }
    CollectAll({names.front()});  // hives and views of the first host are built outside the figure
    quenlar::bench::ResetPeakMemory();
    Print("lab hosts (goal < 2000 us)", CollectAll(names));
    std::printf("peak memory                  %ld KiB (the lab loaded included)\n",
                quenlar::bench::PeakMemoryKiB());
    Print("this computer", CollectAll(std::vector<std::string>(50, ".")));
  } catch (const std::exception& error) {
    std::fprintf(stderr, "collection_bench: %s\n", error.what());
    return 1;
  }
  return 0;
}
