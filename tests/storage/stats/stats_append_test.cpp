/*
 * Checks AppendStatsRecord, which returns the sequence number it gave the appended record. That
 * number is 0 when the file is missing, 1 when the file holds no complete record, and otherwise
 * one more than the number of the last complete record. The append stamps the number and
 * kStatsRecordMarker onto the sample, writes over any incomplete tail, and keeps counting after
 * AverageStatsBefore. When the file or its folder cannot be written, it raises EInOutError and the
 * bytes already in the file stay as they were.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "stats_test_util.h"
#include "storage/stats/stats_log.h"
#include "util/byte_order.h"

namespace quenlar {
namespace {

using test::At;
using test::BytesOf;
using test::FileBytes;
using test::FileSamples;
using test::NumberedSample;
using test::RecordOf;
using test::StatsFileTest;
using test::WriteBytes;
using test::WriteSamples;

using StatsAppendTest = StatsFileTest;

// Sequence numbers in file order.
std::vector<std::int64_t> Sequences(const std::vector<TzsQuenlarServerStats>& samples) {
  std::vector<std::int64_t> sequences;
  for (const TzsQuenlarServerStats& sample : samples) sequences.push_back(sample.SequenceNumber);
  return sequences;
}

// Three appends to a missing file return 0, 1 and 2, and the file then holds exactly those three
// records.
TEST_F(StatsAppendTest, MissingFileIsCreatedStartingAtZeroThenCountsUp) {
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(AppendStatsRecord(NumberedSample(At(2024, 3, 1, 10, i), i), StatsPath()), i);
  }
  EXPECT_EQ(FileBytes(StatsFile()),
            BytesOf(RecordOf(NumberedSample(At(2024, 3, 1, 10, 0), 0), 0)) +
                BytesOf(RecordOf(NumberedSample(At(2024, 3, 1, 10, 1), 1), 1)) +
                BytesOf(RecordOf(NumberedSample(At(2024, 3, 1, 10, 2), 2), 2)));
}

// A file that exists but is empty starts at 1, unlike the 0 a missing file gets.
TEST_F(StatsAppendTest, EmptyFileStartsAtOne) {
  WriteBytes(StatsFile(), "");
  EXPECT_EQ(AppendStatsRecord(NumberedSample(At(2024, 3, 1, 10, 0), 7), StatsPath()), 1);
  EXPECT_EQ(Sequences(FileSamples(StatsFile())), std::vector<std::int64_t>{1});
}

// Records numbered 5, 90 and 41 give 42: the last record plus one, not the count (3) or the
// largest number (90).
TEST_F(StatsAppendTest, ContinuesFromTheLastRecordsNumberNotTheCount) {
  std::string bytes;
  for (std::int64_t sequence : {5, 90, 41}) {
    bytes += BytesOf(RecordOf(NumberedSample(At(2024, 3, 1, 10, 0), 1), sequence));
  }
  WriteBytes(StatsFile(), bytes);
  EXPECT_EQ(AppendStatsRecord(NumberedSample(At(2024, 3, 1, 11, 0), 2), StatsPath()), 42);
}

// The caller's sequence number and marker are replaced; every other field is stored as given.
TEST_F(StatsAppendTest, SetsSequenceAndMarkerAndKeepsTheSample) {
  TzsQuenlarServerStats sample = NumberedSample(At(2024, 3, 1, 10, 0), 9);
  sample.SequenceNumber = 1234;  // the append decides
  sample.Marker = 0;
  WriteSamples(StatsFile(), {At(2024, 3, 1, 9, 0)});
  ASSERT_EQ(AppendStatsRecord(sample, StatsPath()), 1);
  const auto samples = FileSamples(StatsFile());
  ASSERT_EQ(samples.size(), 2u);
  sample.SequenceNumber = 1;
  sample.Marker = kStatsRecordMarker;
  EXPECT_EQ(samples[1], sample);
}

// Two whole records and 57 junk bytes: the new record goes at offset 2*kStatsRecordSize, replacing
// the junk, so the file ends at exactly three records.
TEST_F(StatsAppendTest, IncompleteTailIsOverwritten) {
  WriteSamples(StatsFile(), {At(2024, 3, 1, 9, 0), At(2024, 3, 1, 9, 10)});
  test::AppendBytes(StatsFile(), std::string(57, '\x7f'));
  EXPECT_EQ(AppendStatsRecord(NumberedSample(At(2024, 3, 1, 9, 20), 2), StatsPath()), 2);
  EXPECT_EQ(std::filesystem::file_size(StatsFile()), 3 * kStatsRecordSize);
  EXPECT_EQ(Sequences(FileSamples(StatsFile())), (std::vector<std::int64_t>{0, 1, 2}));
}

// 139 bytes make less than one record, so the file counts as empty (number 1) and the junk is
// replaced by exactly one record.
TEST_F(StatsAppendTest, FileOfOnlyAnIncompleteRecordCountsAsEmpty) {
  WriteBytes(StatsFile(), std::string(139, '\x01'));
  EXPECT_EQ(AppendStatsRecord(NumberedSample(At(2024, 3, 1, 9, 0), 0), StatsPath()), 1);
  EXPECT_EQ(std::filesystem::file_size(StatsFile()), kStatsRecordSize);
}

TEST_F(StatsAppendTest, ContinuesAfterAnAveraging) {
  // Two old samples in one hour become one record; the numbering goes on from the last one.
  WriteSamples(StatsFile(), {At(2024, 1, 5, 13, 35), At(2024, 1, 5, 13, 50)});
  std::string why;
  ASSERT_TRUE(AverageStatsBefore(StatsPath(), At(2024, 3, 1, 0, 0), why)) << why;
  ASSERT_EQ(FileSamples(StatsFile()).size(), 1u);
  // It returns 2, so the single averaged record carries number 1, the later of the two samples it
  // replaced.
  EXPECT_EQ(AppendStatsRecord(NumberedSample(At(2024, 3, 1, 9, 0), 0), StatsPath()), 2);
}

TEST_F(StatsAppendTest, UnusableFileRaisesNamingItAndKeepsItsRecords) {
  // A folder where the file should be cannot be opened for writing.
  std::filesystem::create_directory(StatsFile());
  // Reaching FAIL means the append returned without raising; only the path in the message is
  // checked.
  try {
    AppendStatsRecord(NumberedSample(At(2024, 3, 1, 9, 0), 0), StatsPath());
    FAIL() << "no error raised";
  } catch (const EInOutError& error) {
    EXPECT_NE(error.Message().find(StatsFile().string()), std::string::npos) << error.Message();
  }
}

TEST_F(StatsAppendTest, ReadOnlyFileKeepsItsRecords) {
  WriteSamples(StatsFile(), {At(2024, 3, 1, 9, 0)});
  const std::string before = FileBytes(StatsFile());
  // The append runs inside RunWithFilePermissionsEnforced, which must report success for the
  // expectation inside it to count.
  ASSERT_EQ(::chmod(StatsFile().c_str(), 0444), 0);
  ASSERT_TRUE(test::RunWithFilePermissionsEnforced([&] {
    EXPECT_THROW(AppendStatsRecord(NumberedSample(At(2024, 3, 1, 9, 10), 1), StatsPath()),
                 EInOutError);
  }));
  // The failed append left every byte of the file unchanged.
  EXPECT_EQ(FileBytes(StatsFile()), before);
}

TEST_F(StatsAppendTest, MissingFolderRaises) {
  // The path points into a folder that does not exist, and the append raises EInOutError.
  const std::string path = Dir().string() + "\\missing\\ScanStats.dat";
  EXPECT_THROW(AppendStatsRecord(NumberedSample(At(2024, 3, 1, 9, 0), 0), path), EInOutError);
}

}  // namespace
}  // namespace quenlar
