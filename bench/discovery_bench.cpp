// Computers per second that discovery enumerates from one large lab domain: through the WinNT
// container (the domain's computer accounts) and through the lab's directory over LDAP, both the
// discovery source as the probe runs it (at most 1000 names) and the whole domain in pages of
// 1000. The lab's directory is a real slapd on the controller's loopback address.
//
// Usage: discovery_bench [--hosts N]   (default 20000, one domain; the lab goes to a new folder
//                                       under $TMPDIR or /tmp and is removed afterwards)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "discovery/directory_query.h"
#include "discovery/winnt_computers.h"
#include "lab/current_lab.h"
#include "lab/lab_backends.h"
#include "lab/lab_directory_ldif.h"
#include "labdir/lab_directory.h"
#include "labgen/lab_generator.h"
#include "platform/directory/ldap_search.h"

#include "bench_support.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr std::uint64_t kSeed = 20261213;
constexpr int kRepeats = 5;

double Seconds(Clock::duration duration) {
  return std::chrono::duration<double>(duration).count();
}

// The best of kRepeats runs of `enumerate`, which returns the count it enumerated.
void Report(const char* what, const std::function<std::size_t()>& enumerate) {
  double best = 1e300;
  std::size_t count = 0;
  for (int i = 0; i < kRepeats; ++i) {
    auto start = Clock::now();
    count = enumerate();
    best = std::min(best, Seconds(Clock::now() - start));
  }
  std::printf("  %-44s %6zu computers in %8.4f s: %10.0f computers/s\n", what, count, best,
              static_cast<double>(count) / best);
}

int Usage() {
  std::fputs("usage: discovery_bench [--hosts N]\n", stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  quenlar::TLabGeneratorOptions options;
  options.hosts = 20000;
  options.domains = 1;
  options.seed = kSeed;
  if (!quenlar::bench::ParseCountOption(argc, argv, "--hosts", options.hosts)) return Usage();
  const quenlar::bench::TBenchFolder workFolder("discovery_bench");
  if (workFolder.Path().empty()) {
    std::perror("mkdtemp");
    return 1;
  }
  ::setenv("QUENLAR_MACHINE_ROOT", (workFolder.Path() / "root").c_str(), 1);
  const fs::path lab = workFolder.Path() / "lab";
  int result = 0;
  try {
    auto start = Clock::now();
    quenlar::WriteGeneratedLab(lab, quenlar::GenerateLab(options), options);
    std::printf("lab of %zu hosts generated and written in %.1f s\n", options.hosts,
                Seconds(Clock::now() - start));
    quenlar::InstallLabBackends(lab);
    start = Clock::now();
    std::shared_ptr<const quenlar::TLab> model = quenlar::CurrentLab();
    const quenlar::TLabDomain& domain = model->Domains().front();
    std::printf("lab loaded in %.1f s; domain %s (%s) has %zu computers\n",
                Seconds(Clock::now() - start), domain.name.c_str(), domain.dnsName.c_str(),
                domain.members.size());

    std::printf("WinNT container\n");
    Report(("WinNT://" + domain.name).c_str(), [&] {
      quenlar::TStringList names;
      quenlar::WinNTContainerComputers(domain.name, names);
      return names.Count();
    });

    start = Clock::now();
    for (const quenlar::TLabDirectoryServer& server : quenlar::StartLabDirectory(lab)) {
      std::printf("directory of %s: %s %s, loaded and started in %.2f s\n", server.domain.c_str(),
                  server.uri.c_str(), server.note.c_str(), Seconds(Clock::now() - start));
    }
    const std::string path = "LDAP://" + quenlar::DnsNameToDn(domain.dnsName);
    std::printf("LDAP directory (%s)\n", path.c_str());
    Report("discovery source (size limit 1000)", [&] {
      quenlar::TStringList names;
      quenlar::DirectoryQueryComputers(path, names);
      return names.Count();
    });
    Report("whole domain, pages of 1000", [&] {
      quenlar::TLdapQuery query;
      query.path = path;
      query.sizeLimit = static_cast<int>(options.hosts) * 2;
      std::size_t count = 0;
      std::uint32_t code = quenlar::LdapSearch(query, [&](std::string_view) { ++count; });
      if (code != 0) throw std::runtime_error("LDAP search failed: " + std::to_string(code));
      return count;
    });
    std::printf("peak memory of the benchmark: %ld KiB\n", quenlar::bench::PeakMemoryKiB());
  } catch (const std::exception& error) {
    std::fprintf(stderr, "discovery_bench: %s\n", error.what());
    result = 1;
  }
  try {
    quenlar::StopLabDirectory(lab);
  } catch (const std::exception&) {
  }
  return result;
}
