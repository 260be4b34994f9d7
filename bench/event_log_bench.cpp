// Appends per second through AppendEventRecord, and the ratio to the plainest possible append
// (open, read the last record, write one record, close) on the same kind of file in the same
// run. The difference is the price of the flock, the check that the file was not replaced,
// and the record encoding.
//
// Usage: event_log_bench [folder]   (default: a new folder under $TMPDIR or /tmp)
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "storage/event_log.h"
#include "util/byte_order.h"

#include "bench_support.h"

namespace {

using quenlar::kEventRecordSize;
using Clock = std::chrono::steady_clock;

constexpr int kRounds = 7;
constexpr int kAppendsPerRound = 20000;
constexpr int kPrefill = 1000;

quenlar::TzsEventRecord SampleRecord() {
  return quenlar::MakeEventRecord("Scan of 192.168.1.0/24 finished: 254 addresses, 37 computers", 6,
                                  45000.5, "Skarvo.exe", "TNetProbe.UpdateData", "PC-042");
}

// The reference: what an append costs with no locking and no checks at all.
void PlainAppend(const std::string& file, quenlar::TEventRecordBytes& bytes) {
  int fd = ::open(file.c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) std::abort();
  struct stat info {};
  if (::fstat(fd, &info) != 0) std::abort();
  const off_t count = info.st_size / static_cast<off_t>(kEventRecordSize);
  std::int64_t sequence = 1;
  if (count > 0) {
    std::uint8_t last[kEventRecordSize];
    if (::pread(fd, last, sizeof last, (count - 1) * static_cast<off_t>(kEventRecordSize)) !=
        static_cast<ssize_t>(sizeof last)) {
      std::abort();
    }
    sequence = quenlar::GetLE<std::int64_t>(last) + 1;
  }
  quenlar::PutLE<std::int64_t>(bytes.data(), sequence);
  if (::pwrite(fd, bytes.data(), bytes.size(), count * static_cast<off_t>(kEventRecordSize)) !=
      static_cast<ssize_t>(bytes.size())) {
    std::abort();
  }
  ::close(fd);
}

void Prefill(const std::string& file) {
  for (int i = 0; i < kPrefill; ++i) quenlar::AppendEventRecord(SampleRecord(), file);
}

double Seconds(Clock::duration duration) {
  return std::chrono::duration<double>(duration).count();
}

}  // namespace

int main(int argc, char** argv) {
  const quenlar::bench::TBenchFolder workFolder("event_log_bench", argc > 1 ? argv[1] : "");
  const std::filesystem::path& folder = workFolder.Path();
  if (folder.empty()) {
    std::perror("mkdtemp");
    return 1;
  }
  const std::string logFile = (folder / "bench_log.evt").string();
  const std::string plainFile = (folder / "bench_plain.evt").string();
  std::filesystem::remove(logFile);
  std::filesystem::remove(plainFile);

  try {
    Prefill(logFile);
    Prefill(plainFile);
    const quenlar::TzsEventRecord record = SampleRecord();
    quenlar::TEventRecordBytes plainBytes = quenlar::EncodeEventRecord(record);

    // Alternating rounds so that both see the same state of the machine; the best round of each
    // is the least disturbed by other load.
    std::vector<double> logRates;
    std::vector<double> plainRates;
    for (int round = 0; round < kRounds; ++round) {
      auto start = Clock::now();
      for (int i = 0; i < kAppendsPerRound; ++i) quenlar::AppendEventRecord(record, logFile);
      logRates.push_back(kAppendsPerRound / Seconds(Clock::now() - start));

      start = Clock::now();
      for (int i = 0; i < kAppendsPerRound; ++i) PlainAppend(plainFile, plainBytes);
      plainRates.push_back(kAppendsPerRound / Seconds(Clock::now() - start));
    }
    const double logRate = *std::max_element(logRates.begin(), logRates.end());
    const double plainRate = *std::max_element(plainRates.begin(), plainRates.end());
    std::printf("folder                      %s\n", folder.c_str());
    std::printf("AppendEventRecord           %10.0f appends/s\n", logRate);
    std::printf("plain open/read/write/close %10.0f appends/s\n", plainRate);
    std::printf("ratio append / plain cost  %10.2f\n", plainRate / logRate);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "event_log_bench: %s\n", error.what());
    return 1;
  }
  std::filesystem::remove(logFile);
  std::filesystem::remove(plainFile);
  return 0;
}
