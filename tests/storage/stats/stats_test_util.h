#pragma once
// Fixture and file helpers of the statistics file tests: files are built and inspected byte by
// byte, independently of the functions under test.
#include <gtest/gtest.h>
#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "file_bytes.h"
#include "storage/stats/quenlar_server_stats.h"
#include "storage/stats/stats_record.h"
#include "temp_dir.h"
#include "test_processes.h"

namespace quenlar::test {

// A date-time from its parts (milliseconds optional).
TDateTime At(int year, int month, int day, int hour, int minute, int second = 0, int msec = 0);

// A sample whose fields all derive from `number`, so samples can be told apart.
TzsQuenlarServerStats NumberedSample(TDateTime time, int number);

// The record of `sample` as the append writes it: marker set, sequence number `sequence`.
TStatsRecordBytes RecordOf(const TzsQuenlarServerStats& sample, std::int64_t sequence);

// Writes records of numbered samples, one per time, sequence numbers from 0, marker set.
void WriteSamples(const std::filesystem::path& file, const std::vector<TDateTime>& times);
std::string BytesOf(const TStatsRecordBytes& record);
// The whole records of a file, decoded.
std::vector<TzsQuenlarServerStats> FileSamples(const std::filesystem::path& file);
std::vector<TDateTime> TimesOf(const std::vector<TzsQuenlarServerStats>& samples);

class StatsFileTest : public ::testing::Test {
 protected:
  // The file as the system names it: a folder joined with a backslash.
  std::string StatsPath() const { return dir_.Path().string() + "\\ScanStats.dat"; }
  std::filesystem::path StatsFile() const { return dir_.Path() / "ScanStats.dat"; }
  const std::filesystem::path& Dir() const { return dir_.Path(); }

 private:
  TTempDir dir_;
};

}  // namespace quenlar::test
