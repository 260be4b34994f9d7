/*
 * Checks AverageStatsBefore. It replaces the records of a statistics file that lie before a limit
 * derived from the cut-off with one mean record for each run of samples in the same hour bucket,
 * and keeps later records byte for byte. Each test writes raw records or numbered samples through
 * the StatsFileTest fixture, runs the averaging once or twice, and reads the file back to compare
 * stamps, means, sequence numbers or raw bytes. Buckets run from half past one hour to 29:59.999
 * past the next and take the full hour between as their stamp. Integer means round halves to even,
 * and refusals must leave the file untouched and give a reason.
 */
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <limits>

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
using test::TimesOf;
using test::WriteBytes;
using test::WriteSamples;

// Fixture helpers that fold the success check and the refusal check into one call each.
class StatsAverageTest : public StatsFileTest {
 protected:
  // Averages and expects success.
  void Average(TDateTime cutOff) {
    std::string why;
    ASSERT_TRUE(AverageStatsBefore(StatsPath(), cutOff, why)) << why;
    // A successful run must leave the reason empty.
    EXPECT_EQ(why, "");
  }
  // Averages, expects the file left unchanged, and returns the reason.
  std::string Refused(TDateTime cutOff) {
    // The bytes are taken first, so a refusal that still touched the file fails the test.
    const std::string before = FileBytes(StatsFile());
    std::string why;
    EXPECT_FALSE(AverageStatsBefore(StatsPath(), cutOff, why));
    EXPECT_EQ(FileBytes(StatsFile()), before);
    return why;
  }
};

// The limit is the end of the bucket that holds the cut-off. Midnight lies in 23:30 ..
// 00:29:59.999, so records up to 00:29:59.998 are averaged and records stamped at the limit or
// later are kept.
const TDateTime kCutOff = At(2024, 3, 1, 0, 0);  // limit 2024-03-01 00:29:59.999

TEST_F(StatsAverageTest, SamplesOfOneHourBecomeOneRecordOnTheFullHour) {
  // All three carry number 0, so every field the test does not set is equal in them, and its mean
  // is a's own value. 13:35, 13:50 and 14:20 all fall in the 14:00 bucket.
  TzsQuenlarServerStats a = NumberedSample(At(2024, 1, 5, 13, 35), 0);
  TzsQuenlarServerStats b = NumberedSample(At(2024, 1, 5, 13, 50), 0);
  TzsQuenlarServerStats c = NumberedSample(At(2024, 1, 5, 14, 20), 0);
  a.Database.ComputerCount = 10;  // mean 11.33 -> 11
  b.Database.ComputerCount = 11;
  c.Database.ComputerCount = 13;
  a.Database.StorageUtilisationPerc = 50;  // mean 51.67 -> 52
  b.Database.StorageUtilisationPerc = 52;
  c.Database.StorageUtilisationPerc = 53;
  a.AvgPingMS = 1;  // mean 2
  b.AvgPingMS = 2;
  c.AvgPingMS = 3;
  a.Database.TotalStorageGB = 1.5f;  // mean 2.75, exact
  b.Database.TotalStorageGB = 2.25f;
  c.Database.TotalStorageGB = 4.5f;
  a.Database.TitleCount = 100.0f;  // mean 100.25, not rounded
  b.Database.TitleCount = 100.0f;
  c.Database.TitleCount = 100.75f;
  a.ScanDurationDays = 0.125f;
  b.ScanDurationDays = 0.25f;
  c.ScanDurationDays = 0.375f;
  WriteBytes(StatsFile(),
             BytesOf(RecordOf(a, 7)) + BytesOf(RecordOf(b, 8)) + BytesOf(RecordOf(c, 9)));
  Average(kCutOff);

  // Starting from a works because the fields left alone average to a's values. The stamp becomes
  // the bucket's full hour.
  TzsQuenlarServerStats expected = a;
  expected.TimeStamp = At(2024, 1, 5, 14, 0);
  expected.SequenceNumber = 9;  // the last member's
  // The averaged record must carry the record marker like any other record in the file.
  expected.Marker = kStatsRecordMarker;
  expected.Database.ComputerCount = 11;
  expected.Database.StorageUtilisationPerc = 52;
  expected.AvgPingMS = 2;
  expected.Database.TotalStorageGB = 2.75f;
  expected.Database.TitleCount = 100.25f;
  // 0.125, 0.25 and 0.375 average to 0.25, which a float holds exactly.
  expected.ScanDurationDays = 0.25f;
  const auto samples = FileSamples(StatsFile());
  ASSERT_EQ(samples.size(), 1u);
  EXPECT_EQ(samples[0], expected);
  // Exactly one record's worth of bytes remains, with no partial tail.
  EXPECT_EQ(std::filesystem::file_size(StatsFile()), kStatsRecordSize);
}

// Two samples of one hour whose field is `first` and `second`: the mean rounds halves to even.
struct THalfCase {
  // The value written into one field of each group in the first record.
  unsigned first;
  unsigned second;
  // The rounded mean that every integer field must hold afterwards.
  unsigned mean;
};

TEST_F(StatsAverageTest, MeansRoundHalvesToEvenInEveryIntegerGroup) {
  // 1.5 rounds up to 2, 2.5 down to 2, 3.5 up to 4 and 254.5 down to 254. Equal values stay as
  // they are.
  const THalfCase cases[] = {{0, 1, 0}, {1, 2, 2},       {2, 3, 2},
                             {3, 4, 4}, {254, 255, 254}, {7, 7, 7}};
  for (const THalfCase& item : cases) {
    SCOPED_TRACE(std::to_string(item.first) + " and " + std::to_string(item.second));
    std::string bytes;
    for (unsigned value : {item.first, item.second}) {
      // Both records share 13:40 and sequence 0, so the pair falls in the 14:00 bucket and differs
      // only in the fields set below.
      TStatsRecordBytes record = RecordOf(NumberedSample(At(2024, 1, 5, 13, 40), 0), 0);
      // One field of each group, reserved ones included: the averaging treats them alike.
      record[35] = static_cast<std::uint8_t>(value);                                // byte
      PutLE<std::uint16_t>(record.data() + 44, static_cast<std::uint16_t>(value));  // 16-bit
      // The offsets put the values near the top of the 16-bit and 32-bit ranges. Two such values
      // sum past 65535 or past 2^32, so the expected mean holds only if the sum does not wrap at
      // the field's own width.
      PutLE<std::uint16_t>(record.data() + 70, static_cast<std::uint16_t>(value + 60000));
      PutLE<std::uint32_t>(record.data() + 84, value + 4000000000u);  // 32-bit
      PutLE<float>(record.data() + 136, static_cast<float>(value));   // single
      bytes += BytesOf(record);
    }
    WriteBytes(StatsFile(), bytes);
    Average(kCutOff);
    const std::string out = FileBytes(StatsFile());
    ASSERT_EQ(out.size(), kStatsRecordSize);
    // The output record is read as raw bytes at the same offsets that were written.
    const auto* record = reinterpret_cast<const std::uint8_t*>(out.data());
    EXPECT_EQ(record[35], item.mean);
    EXPECT_EQ(GetLE<std::uint16_t>(record + 44), item.mean);
    EXPECT_EQ(GetLE<std::uint16_t>(record + 70), item.mean + 60000);
    EXPECT_EQ(GetLE<std::uint32_t>(record + 84), item.mean + 4000000000u);
    // The float field is not rounded, so 254 and 255 give 254.5.
    EXPECT_EQ(GetLE<float>(record + 136), (item.first + item.second) / 2.0f);
  }
}

TEST_F(StatsAverageTest, SampleJustAfterMidnightJoinsTheBucketFromTheDayBefore) {
  // 23:40 on the 4th and 00:10 on the 5th both lie in 23:30 .. 00:29:59.999, so they merge into
  // one record stamped 00:00 of the 5th.
  WriteSamples(StatsFile(), {At(2024, 1, 4, 23, 40), At(2024, 1, 5, 0, 10)});
  Average(kCutOff);
  EXPECT_EQ(TimesOf(FileSamples(StatsFile())), std::vector<TDateTime>{At(2024, 1, 5, 0, 0)});
}

TEST_F(StatsAverageTest, BucketsSpanHalfPastToTwentyNineFiftyNine) {
  // 13:29:59.999 closes the 13:00 bucket; 13:30:00.000 opens the 14:00 one.
  WriteSamples(StatsFile(),
               {At(2024, 1, 5, 12, 30), At(2024, 1, 5, 13, 29, 59, 999), At(2024, 1, 5, 13, 30),
                At(2024, 1, 5, 14, 29, 59, 999), At(2024, 1, 5, 14, 30)});
  Average(kCutOff);
  // 12:30 and 13:29:59.999 give 13:00, 13:30 and 14:29:59.999 give 14:00, and 14:30 alone gives
  // 15:00.
  EXPECT_EQ(TimesOf(FileSamples(StatsFile())),
            (std::vector<TDateTime>{At(2024, 1, 5, 13, 0), At(2024, 1, 5, 14, 0),
                                    At(2024, 1, 5, 15, 0)}));
}

TEST_F(StatsAverageTest, LastBucketIsAveragedAndSamplesFromTheLimitOnAreKept) {
  const std::vector<TDateTime> times = {At(2024, 2, 29, 22, 10),  // own bucket
                                        At(2024, 2, 29, 23, 45),  // bucket 23:30 .. 00:29:59.999
                                        At(2024, 3, 1, 0, 20),    // same bucket, before the limit
                                        At(2024, 3, 1, 0, 29, 59, 999),  // at the limit: kept
                                        At(2024, 3, 1, 0, 45),           // kept
                                        At(2024, 3, 1, 0, 45),           // kept, same time
                                        At(2024, 3, 1, 5, 0)};  // kept, though on a full hour
  WriteSamples(StatsFile(), times);
  // Kept records must survive as the same bytes, so they are compared with the original file
  // rather than by stamp.
  const std::string before = FileBytes(StatsFile());
  Average(kCutOff);

  const auto samples = FileSamples(StatsFile());
  // Two averages, 22:00 and 00:00, plus the four kept records.
  ASSERT_EQ(samples.size(), 6u);
  EXPECT_EQ(samples[0].TimeStamp, At(2024, 2, 29, 22, 0));
  EXPECT_EQ(samples[1].TimeStamp, At(2024, 3, 1, 0, 0));
  EXPECT_EQ(samples[1].Database.ComputerCount, 2);  // numbers 1 and 2: 1.5 -> 2
  // The output has two averages before the kept records where the input had three samples, so the
  // kept tail starts one record earlier.
  EXPECT_EQ(FileBytes(StatsFile()).substr(2 * kStatsRecordSize),
            before.substr(3 * kStatsRecordSize));
}

TEST_F(StatsAverageTest, SecondRunWithTheSameCutOffChangesNothing) {
  std::vector<TDateTime> times;
  // 7.0 / 1440 is seven minutes in days. 200 samples from 00:07 on 20 February span about 23
  // hours, all before the limit.
  for (int i = 0; i < 200; ++i) times.push_back(At(2024, 2, 20, 0, 7) + i * 7.0 / 1440.0);
  WriteSamples(StatsFile(), times);
  Average(kCutOff);
  const std::string once = FileBytes(StatsFile());
  // The first run must have merged records, so the second run starts from an averaged file.
  ASSERT_LT(once.size(), 200 * kStatsRecordSize);
  // Equal bytes alone would not show whether the file was replaced, so the inode number is kept
  // for comparison after the second run.
  struct stat first {};
  ASSERT_EQ(::stat(StatsFile().c_str(), &first), 0);
  Average(kCutOff);
  EXPECT_EQ(FileBytes(StatsFile()), once);
  struct stat second {};
  ASSERT_EQ(::stat(StatsFile().c_str(), &second), 0);
  EXPECT_EQ(second.st_ino, first.st_ino) << "an unchanged file is not rewritten";
}

TEST_F(StatsAverageTest, LaterRunKeepsEarlierAveragesAndAveragesTheNewMonth) {
  WriteSamples(StatsFile(), {At(2024, 1, 5, 13, 35), At(2024, 1, 5, 13, 50), At(2024, 2, 5, 9, 5),
                             At(2024, 2, 5, 9, 25), At(2024, 3, 5, 9, 5)});
  // A 1 February cut-off averages only the January pair into 14:00. Both February samples lie
  // after its limit and are kept.
  Average(At(2024, 2, 1, 0, 0));
  const std::string firstAverage = FileBytes(StatsFile()).substr(0, kStatsRecordSize);
  // With the March cut-off, the February 9:05 and 9:25 samples merge into 9:00 and the 5 March
  // sample is kept.
  Average(kCutOff);
  const auto samples = FileSamples(StatsFile());
  EXPECT_EQ(TimesOf(samples), (std::vector<TDateTime>{At(2024, 1, 5, 14, 0), At(2024, 2, 5, 9, 0),
                                                      At(2024, 3, 5, 9, 5)}));
  // The January average from the first run stays byte for byte.
  EXPECT_EQ(FileBytes(StatsFile()).substr(0, kStatsRecordSize), firstAverage);
}

TEST_F(StatsAverageTest, BucketOfMoreThan1024SamplesAveragesThemAll) {
  std::vector<TDateTime> times;
  // i / kSecsPerDay is i seconds in days. The 3000 samples run from 13:30 to 14:19:59, all in the
  // 14:00 bucket.
  for (int i = 0; i < 3000; ++i) times.push_back(At(2024, 1, 5, 13, 30) + i / kSecsPerDay);
  WriteSamples(StatsFile(), times);  // numbers 0 .. 2999
  Average(kCutOff);
  const auto samples = FileSamples(StatsFile());
  ASSERT_EQ(samples.size(), 1u);
  // 0 .. 2999 averages to 1499.5, and halves go to even, giving 1500.
  EXPECT_EQ(samples[0].Database.ComputerCount, 1500);      // 1499.5 -> 1500
  EXPECT_EQ(samples[0].Database.TotalStorageGB, 749.75f);  // mean of n / 2
  // The sequence number is the last member's, not a mean.
  EXPECT_EQ(samples[0].SequenceNumber, 2999);
}

TEST_F(StatsAverageTest, ZeroTimeStampsNeverShareABucket) {
  // Uninitialised stamps (day 0) are averaged one by one.
  WriteSamples(StatsFile(), {0.1, 0.1, At(2024, 1, 5, 13, 35)});
  Average(kCutOff);
  EXPECT_EQ(TimesOf(FileSamples(StatsFile())),
            (std::vector<TDateTime>{2.0 / 24, 2.0 / 24, At(2024, 1, 5, 14, 0)}));
}

TEST_F(StatsAverageTest, RemovesTheCopiesOfEndedProcesses) {
  // A process id that no running process holds, so its temporary copy counts as abandoned.
  const pid_t ended = test::EndedProcessId();
  ASSERT_GT(ended, 0);
  // Copy names carry the writing process id and a counter. The ended process's copy must go, while
  // this process's own copy must stay.
  const std::filesystem::path dead = Dir() / (".ScanStats.dat." + std::to_string(ended) + ".0.tmp");
  const std::filesystem::path own =
      Dir() / (".ScanStats.dat." + std::to_string(::getpid()) + ".3.tmp");
  // Also when the file has nothing to average.
  for (const TDateTime time : {At(2024, 3, 5, 9, 5), At(2024, 1, 5, 13, 35)}) {
    WriteSamples(StatsFile(), {time});
    WriteBytes(dead, "leftover");
    WriteBytes(own, "in flight");
    Average(kCutOff);
    EXPECT_FALSE(std::filesystem::exists(dead));
    EXPECT_TRUE(std::filesystem::exists(own));
  }
  // Each pass rewrote the file, so only the second pass's averaged sample remains.
  EXPECT_EQ(TimesOf(FileSamples(StatsFile())), std::vector<TDateTime>{At(2024, 1, 5, 14, 0)});
}

TEST_F(StatsAverageTest, MissingOrEmptyFileIsLeftAlone) {
  // With no file, the averaging succeeds and must not create one.
  Average(kCutOff);
  EXPECT_FALSE(std::filesystem::exists(StatsFile()));
  WriteBytes(StatsFile(), "");
  Average(kCutOff);
  // An empty file stays empty rather than being removed or written to.
  EXPECT_EQ(std::filesystem::file_size(StatsFile()), 0u);
}

TEST_F(StatsAverageTest, NothingBeforeTheCutOffLeavesTheFile) {
  WriteSamples(StatsFile(), {At(2024, 3, 2, 13, 35), At(2024, 3, 2, 13, 50)});
  const std::string before = FileBytes(StatsFile());
  Average(kCutOff);
  EXPECT_EQ(FileBytes(StatsFile()), before);
}

TEST_F(StatsAverageTest, RefusesALengthThatIsNotWholeRecords) {
  WriteSamples(StatsFile(), {At(2024, 1, 5, 13, 35), At(2024, 1, 5, 13, 50)});
  test::AppendBytes(StatsFile(), std::string(20, '\0'));
  // Two records plus 20 bytes is not a whole number of records, and the reason names the record
  // size.
  EXPECT_NE(Refused(kCutOff).find("multiple of 140"), std::string::npos);
}

TEST_F(StatsAverageTest, RefusesARecordWithoutItsMarker) {
  WriteSamples(StatsFile(),
               {At(2024, 1, 5, 13, 35), At(2024, 1, 5, 13, 50), At(2024, 1, 5, 14, 5)});
  std::string bytes = FileBytes(StatsFile());
  // Byte 9 of the second record is zeroed. The expected reason shows the marker check catches this
  // and cites the record by index.
  bytes[kStatsRecordSize + 9] = 0;
  WriteBytes(StatsFile(), bytes);
  EXPECT_NE(Refused(kCutOff).find("record 1 lacks the record marker"), std::string::npos);
}

// What an average of numbered samples holds: the integer fields' rounded mean (`number`, for
// the samples' count and storage utilisation), the exact mean of their storage, and the
// sequence number of the bucket's last sample.
struct TExpectedAverage {
  TDateTime time;
  int number;
  float storageGB;
  std::int64_t sequence;
};

void ExpectAverages(const std::vector<TzsQuenlarServerStats>& samples,
                    const std::vector<TExpectedAverage>& expected) {
  // Only the first expected.size() records are checked, so callers may pass the whole file and
  // leave the kept tail unchecked.
  ASSERT_GE(samples.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE("record " + std::to_string(i));
    const TzsQuenlarServerStats& sample = samples[i];
    EXPECT_EQ(sample.TimeStamp, expected[i].time);
    EXPECT_EQ(sample.Database.ComputerCount, expected[i].number);
    EXPECT_EQ(sample.Database.StorageUtilisationPerc, expected[i].number);
    EXPECT_EQ(sample.Database.TotalStorageGB, expected[i].storageGB);
    // Numbered samples hold an install count of eight times their storage, and it must average the
    // same way.
    EXPECT_EQ(sample.Database.InstallCount, expected[i].storageGB * 8);
    EXPECT_EQ(sample.SequenceNumber, expected[i].sequence);
    EXPECT_EQ(sample.Marker, kStatsRecordMarker);
  }
}

TEST_F(StatsAverageTest, RepeatedAutumnHourIsAveragedAsTwoHours) {
  // Local time: the clock goes back from 03:00 to 02:00, so 02:00 .. 02:59 comes twice.
  const auto at = [](int hour, int minute) { return At(2026, 10, 25, hour, minute); };
  // The samples are numbered 0 .. 9, and sample n has storage n / 2, so each mean listed below
  // follows from the members' numbers.
  WriteSamples(StatsFile(), {at(1, 40), at(2, 0), at(2, 20), at(2, 40), at(2, 0), at(2, 20),
                             at(2, 40), at(3, 0), at(3, 20), At(2026, 11, 30, 10, 5)});
  // The 30 November sample lies after the 23 November limit and must stay byte for byte.
  const std::string recent = FileBytes(StatsFile()).substr(9 * kStatsRecordSize);
  Average(At(2026, 11, 23, 0, 0));

  std::vector<TzsQuenlarServerStats> samples = FileSamples(StatsFile());
  ASSERT_EQ(samples.size(), 5u);
  // Bucketing follows file order. When the stamps step back to 02:00, a new bucket opens instead
  // of merging with the first 02:00 record.
  ExpectAverages(samples, {{at(2, 0), 1, 0.5f, 2},    // samples 0, 1, 2
                           {at(3, 0), 3, 1.5f, 3},    // sample 3
                           {at(2, 0), 4, 2.25f, 5},   // samples 4, 5: 4.5 to even
                           {at(3, 0), 7, 3.5f, 8}});  // samples 6, 7, 8
  EXPECT_EQ(FileBytes(StatsFile()).substr(4 * kStatsRecordSize), recent);

  // The next month's run goes on: earlier averages stay, the newer sample is averaged.
  const std::string averaged = FileBytes(StatsFile()).substr(0, 4 * kStatsRecordSize);
  // The December limit now covers the 30 November sample, which averages alone into 10:00 while
  // the four earlier averages stay unchanged.
  Average(At(2026, 12, 23, 0, 0));
  samples = FileSamples(StatsFile());
  ASSERT_EQ(samples.size(), 5u);
  EXPECT_EQ(FileBytes(StatsFile()).substr(0, 4 * kStatsRecordSize), averaged);
  ExpectAverages({samples[4]}, {{At(2026, 11, 30, 10, 0), 9, 4.5f, 9}});
}

TEST_F(StatsAverageTest, ZeroTimeStampsInTheMiddleAreAveragedAlone) {
  // An unset stamp closes the open bucket and is averaged on its own, even beside another.
  const auto at = [](int hour, int minute) { return At(2024, 1, 5, hour, minute); };
  // Numbers 0 .. 5 in file order. The two zero stamps split the 13:35 .. 14:20 run into two
  // buckets.
  WriteSamples(StatsFile(), {at(13, 35), at(13, 40), 0.0, 0.0, at(13, 50), at(14, 20)});
  Average(kCutOff);
  const std::vector<TzsQuenlarServerStats> samples = FileSamples(StatsFile());
  ASSERT_EQ(samples.size(), 4u);
  ExpectAverages(samples, {{at(14, 0), 0, 0.25f, 1},    // samples 0, 1: 0.5 to even
                           {0.0, 2, 1.0f, 2},           // sample 2
                           {0.0, 3, 1.5f, 3},           // sample 3
                           {at(14, 0), 4, 2.25f, 5}});  // samples 4, 5: 4.5 to even
}

struct TOrderCase {
  const char* name;
  std::vector<TDateTime> times;
  std::vector<TDateTime> averaged;  // the times of the records afterwards
};

TEST_F(StatsAverageTest, StepsBackInTimeAreAveragedOrKeptInFileOrder) {
  // Buckets are runs of consecutive records. A record in another bucket closes the open one even
  // if it lies earlier, while a step back inside the open bucket joins it. After the limit,
  // records stay as they are, in file order, even when descending.
  const TOrderCase cases[] = {
      {"a day back, before the limit",
       {At(2024, 1, 5, 13, 35), At(2024, 1, 6, 13, 50), At(2024, 1, 5, 14, 5)},
       {At(2024, 1, 5, 14, 0), At(2024, 1, 6, 14, 0), At(2024, 1, 5, 14, 0)}},
      {"back inside the open bucket",
       {At(2024, 1, 5, 13, 50), At(2024, 1, 5, 13, 35), At(2024, 1, 5, 14, 20)},
       {At(2024, 1, 5, 14, 0)}},
      {"back after the limit",
       {At(2024, 1, 5, 13, 35), At(2024, 3, 5, 9, 5), At(2024, 3, 2, 9, 5),
        At(2024, 3, 1, 0, 29, 59, 999)},
       {At(2024, 1, 5, 14, 0), At(2024, 3, 5, 9, 5), At(2024, 3, 2, 9, 5),
        At(2024, 3, 1, 0, 29, 59, 999)}},
  };
  for (const TOrderCase& item : cases) {
    SCOPED_TRACE(item.name);
    WriteSamples(StatsFile(), item.times);
    Average(kCutOff);
    EXPECT_EQ(TimesOf(FileSamples(StatsFile())), item.averaged);
  }
}

struct TRefusedCase {
  const char* name;
  std::vector<TDateTime> times;
  const char* problem;
};

TEST_F(StatsAverageTest, RefusesARecordBeforeTheLimitAfterOneAtOrAfterIt) {
  // The averaging would drop such a record: it keeps only later records after the limit.
  const TRefusedCase cases[] = {
      {"an older sample after a newer one",
       {At(2024, 1, 5, 13, 35), At(2024, 3, 2, 9, 0), At(2024, 1, 5, 14, 5)},
       "record 2 lies before the averaging limit but follows record 1"},
      {"a zero time stamp after a newer sample",
       {At(2024, 1, 5, 13, 35), At(2024, 3, 2, 9, 0), At(2024, 3, 2, 9, 10), 0.0},
       "record 3 lies before the averaging limit but follows record 1"},
      {"one millisecond before the limit after the limit",
       {At(2024, 3, 1, 0, 29, 59, 999), At(2024, 3, 1, 0, 29, 59, 998)},
       "record 1 lies before the averaging limit but follows record 0"},
  };
  for (const TRefusedCase& item : cases) {
    SCOPED_TRACE(item.name);
    WriteSamples(StatsFile(), item.times);
    // The reason must name the file and the first record at or after the limit. In the zero-stamp
    // case, record 3 follows record 2 but the reason cites record 1.
    const std::string why = Refused(kCutOff);
    EXPECT_NE(why.find(item.problem), std::string::npos) << why;
    EXPECT_NE(why.find(StatsFile().string()), std::string::npos) << why;
  }
}

TEST_F(StatsAverageTest, RefusesAnInvalidTimeStamp) {
  // NaN and 1e300 are not usable day counts, and each is refused with the file left as it was.
  WriteSamples(StatsFile(), {At(2024, 1, 5, 13, 35), std::numeric_limits<double>::quiet_NaN()});
  EXPECT_NE(Refused(kCutOff).find("invalid time stamp"), std::string::npos);
  WriteSamples(StatsFile(), {At(2024, 1, 5, 13, 35), 1e300});
  EXPECT_NE(Refused(kCutOff).find("invalid time stamp"), std::string::npos);
}

TEST_F(StatsAverageTest, RefusesAnInvalidCutOff) {
  WriteSamples(StatsFile(), {At(2024, 1, 5, 13, 35)});
  // An infinite cut-off gives no limit, and any non-empty reason will do.
  EXPECT_FALSE(Refused(std::numeric_limits<double>::infinity()).empty());
}

TEST_F(StatsAverageTest, WriteFailureKeepsThePreviousContents) {
  WriteSamples(StatsFile(), {At(2024, 1, 5, 13, 35), At(2024, 1, 5, 13, 50)});
  // With only owner read and execute on the folder, the file can still be read, but no entry can
  // be created, removed or renamed in the folder.
  std::filesystem::permissions(
      Dir(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  std::string why;
  // The lambda runs the refusal, and the result tells whether the permissions could be enforced
  // for this process.
  const bool enforced = test::RunWithFilePermissionsEnforced([&] { why = Refused(kCutOff); });
  // Write access is restored before any assertion can end the test, so the folder stays usable
  // afterwards.
  std::filesystem::permissions(Dir(), std::filesystem::perms::owner_all);
  ASSERT_TRUE(enforced);
  EXPECT_NE(why.find("Cannot write file"), std::string::npos) << why;
}

}  // namespace
}  // namespace quenlar
