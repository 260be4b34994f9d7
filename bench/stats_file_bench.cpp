// The scan statistics file at its largest plausible size: 1,000,000 samples, one every ten
// minutes (about 19 years). Measures ReadStatsRange for one day at the end and one day in the
// middle against reading the whole file (the ratio of time and of records read), then one
// averaging of everything older than four weeks, its time and the process's peak memory.
//
// Usage: stats_file_bench [folder]   (default: a new folder under $TMPDIR or /tmp)
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "storage/stats/stats_log.h"
#include "storage/stats/stats_record.h"
#include "util/date_time.h"

#include "bench_support.h"

namespace {

using Clock = std::chrono::steady_clock;

// The file holds this many records, so it is the size that the one-day reads are compared against
// and that the averaging shrinks.
constexpr int kSamples = 1000000;
// Each one-day read is timed this many times and the best run is kept. The whole-file read, which
// is much slower, is timed only 3 times.
constexpr int kRepeats = 20;
// A TDateTime day is 1.0, as last + 1 and lastDay - 28 below rely on, so ten minutes is this
// fraction of a day.
constexpr double kSpacing = 10.0 / quenlar::kMinutesPerDay;

double Seconds(Clock::duration duration) {
  return std::chrono::duration<double>(duration).count();
}

// Each field cycles with its own modulus, so neighbouring records differ and every value fits its
// type. For example, i = 123 gives StorageUtilisationPerc 40 + 123 % 30 = 43 and ComputerCount 500
// + 123 % 97 = 526. Percentages stay in 40..69 and 0..99.
quenlar::TzsQuenlarServerStats Sample(int i, quenlar::TDateTime time) {
  quenlar::TzsQuenlarServerStats sample;
  sample.SequenceNumber = i;
  sample.Marker = quenlar::kStatsRecordMarker;
  sample.TimeStamp = time;
  sample.Database.StorageUtilisationPerc = static_cast<std::uint8_t>(40 + i % 30);
  sample.Database.WksXPPerc = static_cast<std::uint8_t>(i % 100);
  sample.Database.ComputerCount = static_cast<std::uint16_t>(500 + i % 97);
  sample.Database.ComputersOnline = static_cast<std::uint16_t>(300 + i % 89);
  sample.Database.TotalStorageGB = 25000.0f + static_cast<float>(i % 1000);
  sample.Database.InstallCount = 120000.0f + static_cast<float>(i % 5000);
  sample.AvgPingMS = static_cast<std::uint16_t>(i % 40);
  sample.ScanDurationDays = 0.01f + static_cast<float>(i % 10) / 10000.0f;
  return sample;
}

// Written in chunks, so that building the file does not raise the peak memory measured later.
void WriteFile(const std::filesystem::path& file, quenlar::TDateTime first) {
  // Truncating means a rerun into an existing folder starts from an empty file instead of
  // appending a second million records.
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  std::vector<char> chunk;
  for (int i = 0; i < kSamples; ++i) {
    const quenlar::TStatsRecordBytes record =
        quenlar::EncodeStatsRecord(Sample(i, first + i * kSpacing));
    chunk.insert(chunk.end(), record.begin(), record.end());
    // The buffer is flushed once it reaches 1 MiB (1 << 20 bytes), so it never holds much more
    // than that. The i + 1 == kSamples test writes the final partial chunk, which would otherwise
    // be lost.
    if (chunk.size() >= (1u << 20) || i + 1 == kSamples) {
      out.write(chunk.data(), static_cast<std::streamsize>(chunk.size()));
      chunk.clear();
    }
  }
  // The stream state is checked once, after the last write. A failure in any earlier write leaves
  // the stream failed, so it is still reported here.
  if (!out) throw std::runtime_error("cannot write " + file.string());
}

struct TReadFigure {
  // samples and recordsRead come from the last repeat, which gives the same answer every time.
  double seconds;  // the best of the repeats
  std::size_t samples;
  std::size_t recordsRead;
};

TReadFigure TimeRead(const std::string& path, quenlar::TDateTime start, quenlar::TDateTime end,
                     int repeats) {
  // The 1e9 seconds start value is replaced by the first repeat's time through std::min.
  TReadFigure figure{1e9, 0, 0};
  for (int i = 0; i < repeats; ++i) {
    const auto begin = Clock::now();
    const auto samples = quenlar::ReadStatsRange(path, start, end);
    figure.seconds = std::min(figure.seconds, Seconds(Clock::now() - begin));
    figure.samples = samples.size();
    // Read straight after the call so that it describes this ReadStatsRange and not a later one.
    figure.recordsRead = quenlar::LastStatsRecordsRead();
  }
  return figure;
}

void PrintRead(const char* name, const TReadFigure& figure, const TReadFigure& whole) {
  // Both ratios divide the whole-file figure by this read's figure. For example, 3 ms whole
  // against 0.03 ms gives x100.
  std::printf("%-26s %9.3f ms %8zu samples %8zu records read   x%.0f faster, %.0f x fewer reads\n",
              name, figure.seconds * 1e3, figure.samples, figure.recordsRead,
              whole.seconds / figure.seconds,
              static_cast<double>(whole.recordsRead) / static_cast<double>(figure.recordsRead));
}

}  // namespace

int main(int argc, char** argv) {
  const quenlar::bench::TBenchFolder workFolder("stats_file_bench", argc > 1 ? argv[1] : "");
  const std::filesystem::path& folder = workFolder.Path();
  // An empty path means the work folder could not be created, and errno from that attempt is what
  // perror reports.
  if (folder.empty()) {
    std::perror("mkdtemp");
    return 1;
  }
  const std::filesystem::path file = folder / "ScanStats.dat";
  const std::string path = file.string();

  try {
    // The first sample is at 00:05. The last is 999,999 spacings later, about 19 years on.
    const quenlar::TDateTime first = quenlar::EncodeDateTime(2006, 1, 1, 0, 5, 0, 0);
    const quenlar::TDateTime last = first + (kSamples - 1) * kSpacing;
    auto begin = Clock::now();
    WriteFile(file, first);
    std::printf("file                       %s, %d samples, %.1f MB, %s .. %s (%.1f s to write)\n",
                path.c_str(), kSamples, std::filesystem::file_size(file) / 1e6,
                quenlar::FormatDateTime("yyyy-mm-dd", first).c_str(),
                quenlar::FormatDateTime("yyyy-mm-dd", last).c_str(), Seconds(Clock::now() - begin));

    // The range from 0 to one day past the last sample covers every record, giving the baseline
    // for both ratios.
    const TReadFigure whole = TimeRead(path, 0, last + 1, 3);
    const quenlar::TDateTime lastDay = quenlar::DateOf(last);
    // Halfway between the first and last timestamps, so this day lies deep inside the file rather
    // than at its end.
    const quenlar::TDateTime middleDay = quenlar::DateOf(first + (last - first) / 2);
    const TReadFigure end = TimeRead(path, lastDay, lastDay + 1, kRepeats);
    const TReadFigure middle = TimeRead(path, middleDay, middleDay + 1, kRepeats);
    std::printf("%-26s %9.3f ms %8zu samples %8zu records read\n", "ReadStatsRange whole file",
                whole.seconds * 1e3, whole.samples, whole.recordsRead);
    PrintRead("ReadStatsRange last day", end, whole);
    PrintRead("ReadStatsRange middle day", middle, whole);

    // Resetting lets PeakMemoryKiB after the averaging show that step's own high-water mark.
    // Otherwise it also includes the earlier reads, as the printout notes.
    const bool reset = quenlar::bench::ResetPeakMemory();
    const long peakBefore = quenlar::bench::PeakMemoryKiB();
    // Twenty-eight days before the start of the last day, so about four weeks of records are left
    // unaveraged.
    const quenlar::TDateTime cutOff = lastDay - 28;
    std::string why;
    begin = Clock::now();
    // Works on the file in place. The record count printed afterwards is therefore the file size
    // divided by kStatsRecordSize. On refusal, the reason is in why.
    const bool averaged = quenlar::AverageStatsBefore(path, cutOff, why);
    const double averageSeconds = Seconds(Clock::now() - begin);
    const long peakAfter = quenlar::bench::PeakMemoryKiB();
    if (!averaged) throw std::runtime_error("averaging refused: " + why);
    std::printf(
        "AverageStatsBefore         %9.3f s, cut-off %s: %d -> %ju records (%.1f MB)\n",
        averageSeconds, quenlar::FormatDateTime("yyyy-mm-dd", cutOff).c_str(), kSamples,
        static_cast<std::uintmax_t>(std::filesystem::file_size(file) / quenlar::kStatsRecordSize),
        std::filesystem::file_size(file) / 1e6);
    std::printf("peak memory (VmHWM)        %ld MiB during the averaging (%ld MiB before%s)\n",
                peakAfter / 1024, peakBefore / 1024,
                reset ? ", peak reset" : ", peak not resettable: includes the reads");
  } catch (const std::exception& error) {
    std::fprintf(stderr, "stats_file_bench: %s\n", error.what());
    return 1;
  }
  // The file is removed only on success. The error return above leaves it in place.
  std::filesystem::remove(file);
  return 0;
}
