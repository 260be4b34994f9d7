/*
 * Checks ReadStatsRange: which records a start and an end select, and how missing, empty, corrupt,
 * truncated or unordered files are handled. It also checks that a large file is searched rather
 * than read whole, using LastStatsRecordsRead to count the records the last call read. SetUp
 * writes seven samples ten minutes apart, and each test reads through StatsPath and compares
 * stamps or whole samples.
 */
#include <algorithm>
#include <cmath>
#include <limits>

#include "stats_test_util.h"
#include "storage/stats/stats_log.h"

namespace quenlar {
namespace {

using test::At;
using test::FileBytes;
using test::FileSamples;
using test::StatsFileTest;
using test::TimesOf;
using test::WriteBytes;
using test::WriteSamples;

// One second in days, the unit of TDateTime.
constexpr double kSecond = 1.0 / 86400;

// Samples every ten minutes on 2024-03-01 from 10:00 to 11:00, the 10:30 one at 10:30:00.500.
class StatsReadTest : public StatsFileTest {
 protected:
  void SetUp() override {
    // The half-second on the 10:30 sample lets the cases tell comparisons within one second from
    // comparisons across seconds.
    times_ = {At(2024, 3, 1, 10, 0),          At(2024, 3, 1, 10, 10), At(2024, 3, 1, 10, 20),
              At(2024, 3, 1, 10, 30, 0, 500), At(2024, 3, 1, 10, 40), At(2024, 3, 1, 10, 50),
              At(2024, 3, 1, 11, 0)};
    WriteSamples(StatsFile(), times_);
  }
  std::vector<TDateTime> Read(TDateTime start, TDateTime end) {
    return TimesOf(ReadStatsRange(StatsPath(), start, end));
  }
  // Samples first .. last, both ends included.
  std::vector<TDateTime> Times(std::size_t first, std::size_t last) const {
    return std::vector<TDateTime>(times_.begin() + static_cast<std::ptrdiff_t>(first),
                                  times_.begin() + static_cast<std::ptrdiff_t>(last) + 1);
  }

  std::vector<TDateTime> times_;
};

TEST_F(StatsReadTest, ReturnsTheSamplesOfTheRangeAsWritten) {
  // 10:15 .. 10:45 selects indexes 2 to 4, and the returned samples must equal those in the file
  // field for field.
  const auto samples = ReadStatsRange(StatsPath(), At(2024, 3, 1, 10, 15), At(2024, 3, 1, 10, 45));
  const auto all = FileSamples(StatsFile());
  EXPECT_EQ(samples, std::vector<TzsQuenlarServerStats>(all.begin() + 2, all.begin() + 5));
}

struct TRangeCase {
  const char* name;
  TDateTime start;
  TDateTime end;
  std::size_t first;  // indexes into the samples; first > last: empty
  std::size_t last;
};

TEST_F(StatsReadTest, RangeEnds) {
  const TDateTime t1020 = At(2024, 3, 1, 10, 20);
  const TDateTime t1030 = At(2024, 3, 1, 10, 30, 0, 500);
  // The cases compare ends to the second: a start 0.7 s after 10:20:00 still takes that sample,
  // while 1.2 s drops it. When the range lies between two samples or ends before it starts, the
  // first sample from the start on is returned. A range wholly before the first sample or after
  // the last, or a NaN start, gives nothing.
  const TRangeCase cases[] = {
      {"whole file", At(2024, 3, 1, 0, 0), At(2024, 3, 2, 0, 0), 0, 6},
      {"exact ends", t1020, At(2024, 3, 1, 10, 40), 2, 4},
      {"start later in the same second", t1020 + 0.7 * kSecond, t1030, 2, 3},
      {"start in the next second", t1020 + 1.2 * kSecond, t1030, 3, 3},
      {"end earlier in the same second", t1020, At(2024, 3, 1, 10, 30, 0, 100), 2, 3},
      {"end in the second before", t1020, At(2024, 3, 1, 10, 29, 59, 900), 2, 2},
      {"between two samples: the later one", At(2024, 3, 1, 10, 12), At(2024, 3, 1, 10, 15), 2, 2},
      {"start before the first sample", At(2024, 2, 1, 0, 0), At(2024, 3, 1, 10, 5), 0, 0},
      {"before the first sample", At(2024, 2, 1, 0, 0), At(2024, 2, 2, 0, 0), 1, 0},
      {"after the last sample", At(2024, 3, 1, 11, 0, 1), At(2024, 3, 2, 0, 0), 1, 0},
      {"start at the last sample", At(2024, 3, 1, 11, 0), At(2024, 3, 9, 0, 0), 6, 6},
      {"end before start", At(2024, 3, 1, 10, 45), At(2024, 3, 1, 10, 15), 5, 5},
      {"invalid start", std::numeric_limits<double>::quiet_NaN(), At(2024, 3, 2, 0, 0), 1, 0},
  };
  for (const TRangeCase& item : cases) {
    SCOPED_TRACE(item.name);
    const std::vector<TDateTime> expected =
        item.first > item.last ? std::vector<TDateTime>{} : Times(item.first, item.last);
    EXPECT_EQ(Read(item.start, item.end), expected);
  }
}

TEST_F(StatsReadTest, MissingOrEmptyFileGivesNothing) {
  // A path naming no file and an empty file both give an empty result, and the empty read counts
  // no records.
  EXPECT_TRUE(ReadStatsRange(Dir().string() + "\\Missing.dat", 0, 1e6).empty());
  WriteBytes(StatsFile(), "");
  EXPECT_TRUE(ReadStatsRange(StatsPath(), 0, 1e6).empty());
  EXPECT_EQ(LastStatsRecordsRead(), 0u);
}

TEST_F(StatsReadTest, CorruptLastRecordRaisesNamingTheFile) {
  std::string bytes = FileBytes(StatsFile());
  // Byte 8 of the last record is changed, and the read must raise EStatsFileCorrupt with a message
  // that names the path.
  bytes[bytes.size() - kStatsRecordSize + 8] = 0x0F;
  WriteBytes(StatsFile(), bytes);
  try {
    ReadStatsRange(StatsPath(), 0, 1e6);
    FAIL() << "no error raised";
  } catch (const EStatsFileCorrupt& error) {
    EXPECT_NE(error.Message().find("corrupt"), std::string::npos) << error.Message();
    EXPECT_NE(error.Message().find(StatsPath()), std::string::npos) << error.Message();
  }
}

TEST_F(StatsReadTest, IncompleteTailIsIgnored) {
  // 100 bytes is less than one record, so the partial tail is skipped and all seven samples are
  // read.
  test::AppendBytes(StatsFile(), std::string(100, '\x55'));
  EXPECT_EQ(Read(0, 1e6), times_);
}

TEST_F(StatsReadTest, RecordsOutOfTimeOrderGiveRecordsOfTheFile) {
  std::vector<TDateTime> shuffled;
  for (int i = 0; i < 500; ++i)
    shuffled.push_back(At(2024, 3, 1, 0, 0) + ((i * 7919) % 500) / 24.0);
  WriteSamples(StatsFile(), shuffled);
  for (int start = 0; start < 500; start += 37) {
    const std::vector<TDateTime> got =
        Read(At(2024, 3, 1, 0, 0) + start / 24.0, At(2024, 3, 1, 0, 0) + (start + 20) / 24.0);
    // Unordered records give no defined range, so the test only checks that each returned stamp
    // comes from the file.
    EXPECT_LE(got.size(), shuffled.size());
    for (TDateTime time : got) {
      EXPECT_NE(std::find(shuffled.begin(), shuffled.end(), time), shuffled.end());
    }
  }
}

TEST_F(StatsReadTest, LargeFileIsSearchedNotReadWhole) {
  constexpr int kCount = 100000;
  std::vector<TDateTime> times;
  // One sample every ten minutes gives 144 a day, over about 694 days.
  for (int i = 0; i < kCount; ++i) times.push_back(At(2020, 1, 1, 0, 0) + i / 144.0);
  WriteSamples(StatsFile(), times);
  struct TDay {
    const char* name;
    int first;  // the index of the day's first sample
  };
  // The days at the start, the middle (day 350) and the end. Each range is that day less one
  // second.
  for (const TDay& day : {TDay{"start", 0}, TDay{"middle", 50400}, TDay{"end", kCount - 144}}) {
    SCOPED_TRACE(day.name);
    const auto samples =
        ReadStatsRange(StatsPath(), times[day.first], times[day.first] + 1 - kSecond);
    ASSERT_EQ(samples.size(), 144u);
    EXPECT_EQ(samples.front().SequenceNumber, day.first);
    EXPECT_EQ(samples.back().SequenceNumber, day.first + 143);
    // The day itself, the last record and two searches of about log2(n) + 10 records each.
    EXPECT_LT(LastStatsRecordsRead(), 144u + 100u);
  }
  // Reading every record shows that the counter does count each record read.
  EXPECT_EQ(ReadStatsRange(StatsPath(), 0, 1e6).size(), static_cast<std::size_t>(kCount));
  EXPECT_GE(LastStatsRecordsRead(), static_cast<std::size_t>(kCount));
}

}  // namespace
}  // namespace quenlar
