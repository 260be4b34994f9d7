// How long a large lab takes to generate, write and load, how much disk it takes, and the peak
// memory of the process once it is loaded. The loader is what the server pays at start-up.
//
// Usage: lab_load_bench [--hosts N]   (default 10000; the lab goes to a new folder under
//                                      $TMPDIR or /tmp and is removed afterwards)
#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "lab/lab_loader.h"
#include "labgen/lab_generator.h"

#include "bench_support.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr std::uint64_t kSeed = 20240501;

double Seconds(Clock::duration duration) {
  return std::chrono::duration<double>(duration).count();
}

// The bytes the files take, not the blocks: comparable between file systems.
std::uintmax_t FolderBytes(const fs::path& folder) {
  std::uintmax_t total = 0;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
    if (entry.is_regular_file()) total += entry.file_size();
  }
  return total;
}

int Usage() {
  std::fputs("usage: lab_load_bench [--hosts N]\n", stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  quenlar::TLabGeneratorOptions options;
  options.hosts = 10000;
  options.seed = kSeed;
  if (!quenlar::bench::ParseCountOption(argc, argv, "--hosts", options.hosts)) return Usage();

  const quenlar::bench::TBenchFolder workFolder("lab_load_bench");
  const fs::path& folder = workFolder.Path();
  if (folder.empty()) {
    std::perror("mkdtemp");
    return 1;
  }
  int result = 0;
  try {
    double generateSeconds = 0, writeSeconds = 0;
    std::size_t domains = 0;
    {
      // The generated model is dropped before loading, so the loader's peak stands alone.
      auto start = Clock::now();
      quenlar::TGeneratedLab lab = quenlar::GenerateLab(options);
      generateSeconds = Seconds(Clock::now() - start);
      domains = lab.domains.size();

      start = Clock::now();
      quenlar::WriteGeneratedLab(folder, lab, options);
      writeSeconds = Seconds(Clock::now() - start);
    }
    const std::uintmax_t bytes = FolderBytes(folder);
    const long peakBeforeLoad = quenlar::bench::StatusKiB("VmHWM");
    // The allocator keeps the generator's freed memory resident; handing it back first keeps
    // it out of the loader's figures.
    ::malloc_trim(0);
    const long residentBeforeLoad = quenlar::bench::StatusKiB("VmRSS");
    const bool peakReset = quenlar::bench::ResetPeakMemory();

    auto start = Clock::now();
    quenlar::TLab loaded = quenlar::LoadLab(folder);
    const double loadSeconds = Seconds(Clock::now() - start);
    const long peakAfterLoad = quenlar::bench::StatusKiB("VmHWM");
    const long residentAfterLoad = quenlar::bench::StatusKiB("VmRSS");

    if (loaded.Hosts().size() != options.hosts) {
      std::fprintf(stderr, "lab_load_bench: loaded %zu hosts of %zu\n", loaded.Hosts().size(),
                   options.hosts);
      result = 1;
    }
    std::printf("folder                 %s\n", folder.c_str());
    std::printf("hosts / domains        %zu / %zu (seed %llu)\n", options.hosts, domains,
                static_cast<unsigned long long>(kSeed));
    std::printf("generate               %10.3f s\n", generateSeconds);
    std::printf("write                  %10.3f s\n", writeSeconds);
    std::printf("load (LoadLab)         %10.3f s\n", loadSeconds);
    std::printf("load rate              %10.0f hosts/s\n", options.hosts / loadSeconds);
    std::printf("on disk                %10.1f MiB (%.1f KiB per host)\n",
                bytes / (1024.0 * 1024.0), bytes / 1024.0 / options.hosts);
    std::printf("VmHWM before load      %10.1f MiB (generate + write)\n", peakBeforeLoad / 1024.0);
    std::printf("VmRSS before load      %10.1f MiB\n", residentBeforeLoad / 1024.0);
    std::printf("VmHWM after load       %10.1f MiB%s\n", peakAfterLoad / 1024.0,
                peakReset ? " (peak reset before loading)" : " (whole run)");
    std::printf("VmRSS after load       %10.1f MiB\n", residentAfterLoad / 1024.0);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "lab_load_bench: %s\n", error.what());
    result = 1;
  }
  return result;
}
