// Echoes per second of the ping pool's echo (PingPoolEcho) from concurrent callers, against
// fping pinging the same loopback addresses, measured in the same run. Each tool sends one
// echo to each address; the addresses are 127.0.x.y, so nothing leaves the machine.
//
// Usage: icmp_echo_bench [--addresses N] [--callers N] [--timeout MS] [--fping PATH]
//                        [--fping-interval MS]
//   defaults: 1000 addresses, 40 callers, 1000 ms time-out, /usr/bin/fping, interval 0 (the
//   fastest fping allows root; others need 1). Needs root or ping-socket rights, and fping.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "discovery/ping_pool_echo.h"

#include "bench_support.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// Every address lies in 127.0.0.0/16; the host byte keeps clear of 0 and 255.
constexpr std::size_t kHostsPerBlock = 254;
constexpr std::size_t kMaxAddresses = 256 * kHostsPerBlock;
// Unanswered echoes named on standard error; the rest are only counted.
constexpr std::size_t kReportedFailures = 10;

struct TOptions {
  std::size_t addresses = 1000;
  std::size_t callers = 40;
  std::uint32_t timeoutMs = 1000;
  std::string fping = "/usr/bin/fping";
  std::string fpingInterval = "0";
};

struct TRunResult {
  bool ran = false;
  double seconds = 0;
  std::size_t answered = 0;
};

double Seconds(Clock::duration duration) {
  return std::chrono::duration<double>(duration).count();
}

std::vector<std::string> LoopbackAddresses(std::size_t count) {
  std::vector<std::string> addresses;
  addresses.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    addresses.push_back("127.0." + std::to_string(i / kHostsPerBlock) + "." +
                        std::to_string(1 + i % kHostsPerBlock));
  }
  return addresses;
}

// Callers take the next address from a shared counter until none is left, as the pool's
// threads take computers.
TRunResult RunPingPool(const std::vector<std::string>& addresses, const TOptions& options) {
  std::atomic<std::size_t> next{0};
  std::atomic<std::size_t> answered{0};
  std::atomic<std::size_t> reported{0};
  std::vector<std::thread> callers;
  callers.reserve(options.callers);
  const Clock::time_point start = Clock::now();
  for (std::size_t c = 0; c < options.callers; ++c) {
    callers.emplace_back([&] {
      std::size_t mine = 0;
      for (std::size_t i = next.fetch_add(1); i < addresses.size(); i = next.fetch_add(1)) {
        quenlar::TICMPReply reply = quenlar::PingPoolEcho(addresses[i], options.timeoutMs);
        // Only the addressed computer's own answer counts.
        if (reply.Success && reply.IP == addresses[i]) {
          ++mine;
        } else if (reported.fetch_add(1) < kReportedFailures) {
          std::fprintf(stderr, "icmp_echo_bench: %s: %s (from %s)\n", addresses[i].c_str(),
                       reply.Status.c_str(), reply.IP.c_str());
        }
      }
      answered += mine;
    });
  }
  for (std::thread& caller : callers) caller.join();
  return TRunResult{true, Seconds(Clock::now() - start), answered.load()};
}

// Runs fping with one echo per address and counts the targets its summary shows answered
// ("ADDR : xmt/rcv/%loss = 1/1/0%, …" on standard error with -q). The time includes starting
// the program, which is what a caller of fping pays.
TRunResult RunFping(const std::vector<std::string>& addresses, const TOptions& options) {
  std::vector<std::string> args = {options.fping, "-c1", "-q", "-i" + options.fpingInterval,
                                   "-t" + std::to_string(options.timeoutMs)};
  args.insert(args.end(), addresses.begin(), addresses.end());
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);

  int summary[2];
  if (::pipe2(summary, O_CLOEXEC) != 0) {
    std::perror("icmp_echo_bench: pipe2");
    return {};
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, summary[1], STDERR_FILENO);
  pid_t child = 0;
  const Clock::time_point start = Clock::now();
  int spawned = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(summary[1]);
  if (spawned != 0) {
    ::close(summary[0]);
    std::fprintf(stderr, "icmp_echo_bench: cannot run %s: %s\n", argv[0], std::strerror(spawned));
    return {};
  }
  std::string output;
  char chunk[4096];
  for (ssize_t size; (size = ::read(summary[0], chunk, sizeof(chunk))) != 0;) {
    if (size < 0) {
      if (errno == EINTR) continue;
      break;
    }
    output.append(chunk, static_cast<std::size_t>(size));
  }
  ::close(summary[0]);
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  TRunResult result{true, Seconds(Clock::now() - start), 0};
  // fping exits 1 when some target did not answer; anything else but 0 means it did not run.
  if (!WIFEXITED(status) || WEXITSTATUS(status) > 1) {
    std::fprintf(stderr, "icmp_echo_bench: fping failed (status %d):\n%s", status, output.c_str());
    return {};
  }
  for (std::size_t at = output.find(" = 1/1/"); at != std::string::npos;
       at = output.find(" = 1/1/", at + 1)) {
    ++result.answered;
  }
  return result;
}

bool ParseCount(std::string_view text, std::size_t& value) {
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size() && value > 0;
}

int Usage() {
  std::fputs(
      "usage: icmp_echo_bench [--addresses N] [--callers N] [--timeout MS] [--fping PATH]\n"
      "                       [--fping-interval MS]\n",
      stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  TOptions options;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    if (i + 1 >= argc) return Usage();
    std::string_view value = argv[++i];
    std::size_t number = 0;
    if (arg == "--addresses") {
      if (!ParseCount(value, number) || number > kMaxAddresses) return Usage();
      options.addresses = number;
    } else if (arg == "--callers") {
      if (!ParseCount(value, number) || number > 1000) return Usage();
      options.callers = number;
    } else if (arg == "--timeout") {
      if (!ParseCount(value, number) || number > 60000) return Usage();
      options.timeoutMs = static_cast<std::uint32_t>(number);
    } else if (arg == "--fping") {
      options.fping = value;
    } else if (arg == "--fping-interval") {
      options.fpingInterval = value;
    } else {
      return Usage();
    }
  }

  const std::vector<std::string> addresses = LoopbackAddresses(options.addresses);
  const TRunResult ours = RunPingPool(addresses, options);
  const TRunResult fping = RunFping(addresses, options);
  if (!fping.ran) return 1;

  const double ourRate = addresses.size() / ours.seconds;
  const double fpingRate = addresses.size() / fping.seconds;
  std::printf("addresses              %zu (%s .. %s), one echo each\n", addresses.size(),
              addresses.front().c_str(), addresses.back().c_str());
  std::printf("PingPoolEcho           %10.3f s %10.0f echoes/s  %zu callers, %zu answered\n",
              ours.seconds, ourRate, options.callers, ours.answered);
  std::printf("fping -c1 -q -i%-7s %10.3f s %10.0f echoes/s  %zu answered\n",
              options.fpingInterval.c_str(), fping.seconds, fpingRate, fping.answered);
  std::printf("ratio (ours / fping)   %10.2f %s\n", ourRate / fpingRate,
              ourRate >= fpingRate ? "(no slower than fping)" : "(slower than fping)");
  std::printf("VmHWM                  %10.1f MiB\n", quenlar::bench::PeakMemoryKiB() / 1024.0);
  // Unanswered loopback echoes mean the figures are not comparable.
  if (ours.answered != addresses.size() || fping.answered != addresses.size()) {
    std::fputs("icmp_echo_bench: not every address answered\n", stderr);
    return 1;
  }
  return 0;
}
