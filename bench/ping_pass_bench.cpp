// The probe's ping pass against fping: the ping pool (StartPingPool, as the pass starts it, with
// MaxThreads 40) over the online hosts of a generated lab, by name, from start to completion,
// against `fping -c1 -i1` sending one echo to each of the same addresses. The hosts answer on
// their loopback addresses, so nothing leaves the machine. Each side runs kRepeats times,
// alternately; the best run of each counts.
//
// Usage: ping_pass_bench [--hosts N] [--fping PATH]
//   defaults: 1000 hosts (all forced online), /usr/bin/fping. Needs root (raw ICMP sockets).
#include <algorithm>
#include <atomic>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "lab/current_lab.h"
#include "lab/lab_backends.h"
#include "lab/lab_text.h"
#include "labgen/lab_generator.h"
#include "probe/pools/ping_control_thread.h"

#include "bench_support.h"
#include "child_process.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr std::uint64_t kSeed = 20261213;
constexpr int kMaxThreads = 40;
constexpr std::uint32_t kPingTimeOutMS = 1200;  // the setting's default
constexpr int kRepeats = 3;

struct TRun {
  double seconds = 0;
  std::size_t answered = 0;
};

double Seconds(Clock::duration duration) {
  return std::chrono::duration<double>(duration).count();
}

TRun RunPingPool(const std::vector<std::string>& names) {
  quenlar::TStringList computers;
  for (const std::string& name : names) computers.Add(name);
  std::atomic<std::size_t> answered{0};
  quenlar::TPingPoolCallbacks callbacks;
  callbacks.OnReply = [&answered](const std::string&, int, const quenlar::TICMPReply& reply) {
    if (reply.Success) ++answered;
  };
  callbacks.OnComplete = [] {};
  const auto start = Clock::now();
  auto pool = quenlar::StartPingPool(computers, kPingTimeOutMS, kMaxThreads, std::move(callbacks));
  if (pool->WaitFor(std::chrono::minutes(5)) != quenlar::TPoolWaitResult::Finished) {
    pool->Terminate();
    pool->WaitFor(std::chrono::minutes(1));
    pool->Detach();
    throw std::runtime_error("the ping pool did not finish within 5 minutes");
  }
  TRun run{Seconds(Clock::now() - start), answered.load()};
  pool->Detach();
  return run;
}

// fping's summary on standard error with -q: "ADDR : xmt/rcv/%loss = 1/1/0%, …" per target.
TRun RunFping(const std::string& fping, const std::vector<std::string>& addresses,
              const fs::path& output) {
  std::vector<std::string> args = {fping, "-c1", "-i1", "-q",
                                   "-t" + std::to_string(kPingTimeOutMS)};
  args.insert(args.end(), addresses.begin(), addresses.end());
  const quenlar::bench::TChildRun child = quenlar::bench::RunChild(args, output);
  std::ifstream in(output);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // fping exits 1 when some target did not answer; anything else but 0 means it did not run.
  if (!child.ExitedWith(0) && !child.ExitedWith(1)) {
    throw std::runtime_error("fping failed (status " + std::to_string(child.status) + "): " + text);
  }
  TRun run{child.wallSeconds, 0};
  for (auto at = text.find(" = 1/1/"); at != std::string::npos; at = text.find(" = 1/1/", at + 1)) {
    ++run.answered;
  }
  return run;
}

int Usage() {
  std::fputs("usage: ping_pass_bench [--hosts N] [--fping PATH]\n", stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  quenlar::TLabGeneratorOptions generator;
  generator.hosts = 1000;
  generator.seed = kSeed;
  std::string fping = "/usr/bin/fping";
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    if (i + 1 >= argc) return Usage();
    std::string_view value = argv[++i];
    if (arg == "--hosts") {
      auto [end, error] =
          std::from_chars(value.data(), value.data() + value.size(), generator.hosts);
      if (error != std::errc() || end != value.data() + value.size() || generator.hosts == 0) {
        return Usage();
      }
    } else if (arg == "--fping") {
      fping = value;
    } else {
      return Usage();
    }
  }
  const quenlar::bench::TBenchFolder folder("ping_pass_bench");
  if (folder.Path().empty()) {
    std::perror("ping_pass_bench: mkdtemp");
    return 1;
  }
  ::setenv("QUENLAR_MACHINE_ROOT", (folder.Path() / "root").c_str(), 1);
  ::setenv("QUENLAR_NAME_LOOKUP", "lab", 1);
  try {
    quenlar::TGeneratedLab generated = quenlar::GenerateLab(generator);
    for (quenlar::TLabHost& host : generated.hosts) host.online = true;
    const fs::path lab = folder.Path() / "lab";
    quenlar::WriteGeneratedLab(lab, generated, generator);
    quenlar::InstallLabBackends(lab);
    std::vector<std::string> names, addresses;
    for (const quenlar::TLabHost& host : quenlar::CurrentLab()->Hosts()) {
      names.push_back(host.name);
      addresses.push_back(quenlar::FormatLabAddress(host.address));
    }
    RunPingPool({names.front()});  // the lab is loaded and the sockets opened outside the figure

    TRun pool{1e300, 0}, reference{1e300, 0};
    for (int i = 0; i < kRepeats; ++i) {
      TRun ours = RunPingPool(names);
      if (ours.seconds < pool.seconds) pool = ours;
      TRun theirs = RunFping(fping, addresses, folder.Path() / "fping.out");
      if (theirs.seconds < reference.seconds) reference = theirs;
    }
    const double ratio = pool.seconds / reference.seconds;
    std::printf("hosts                     %zu online lab hosts (%s .. %s), one echo each\n",
                names.size(), addresses.front().c_str(), addresses.back().c_str());
    std::printf("ping pool (MaxThreads %d) %8.3f s  %zu answered\n", kMaxThreads, pool.seconds,
                pool.answered);
    std::printf("fping -c1 -i1             %8.3f s  %zu answered\n", reference.seconds,
                reference.answered);
    std::printf("pool / fping              %8.2f (goal <= 1: %s)\n", ratio,
                ratio <= 1.0 ? "met" : "NOT met");
    // Unanswered loopback echoes mean the figures are not comparable.
    if (pool.answered != names.size() || reference.answered != names.size()) {
      std::fputs("ping_pass_bench: not every host answered\n", stderr);
      return 1;
    }
  } catch (const std::exception& error) {
    std::fprintf(stderr, "ping_pass_bench: %s\n", error.what());
    return 1;
  }
  return 0;
}
