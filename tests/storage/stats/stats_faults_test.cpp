// Whichever file operation of an append, an averaging or a range read fails, or wherever the
// writer stops, the statistics file holds its old or its new whole records, and the next
// healthy call works on it as usual.
#include <sys/stat.h>

#include "../faulty_record_files.h"
#include "stats_test_util.h"
#include "storage/stats/stats_log.h"

namespace quenlar {
namespace {

using test::At;
using test::BytesOf;
using test::FileBytes;
using test::FileState;
using test::ForEachFault;
using test::NumberedSample;
using test::RecordOf;
using test::TFaultyRecordFiles;

const TDateTime kCutOff = At(2024, 3, 1, 0, 0);

// Six samples in three old hours, then three recent ones.
const std::vector<TDateTime> kTimes = {
    At(2024, 1, 5, 13, 35), At(2024, 1, 5, 13, 50), At(2024, 1, 5, 14, 20),
    At(2024, 1, 5, 14, 40), At(2024, 1, 5, 15, 10), At(2024, 1, 6, 9, 0, 0, 1),
    At(2024, 3, 2, 8, 0),   At(2024, 3, 3, 8, 0),   At(2024, 3, 4, 8, 0)};

class StatsFaultsTest : public test::StatsFileTest {
 protected:
  void SetUp() override {
    deadPid_ = test::EndedProcessId();
    ASSERT_GT(deadPid_, 0);
  }

  // An empty folder holding the samples of kTimes (none: no file).
  void Prepare(bool withFile) {
    for (const auto& entry : std::filesystem::directory_iterator(Dir())) {
      std::filesystem::remove_all(entry.path());
    }
    if (withFile) test::WriteSamples(StatsFile(), kTimes);
  }

  pid_t deadPid_ = -1;
};

std::string SampleBytes(int number, std::int64_t sequence) {
  return BytesOf(RecordOf(NumberedSample(At(2024, 3, 5, 8, 0), number), sequence));
}

TEST_F(StatsFaultsTest, EveryFaultOfAnAppendKeepsTheOldOrTheNewRecords) {
  for (const bool withFile : {false, true}) {
    for (bool crash : {false, true}) {
      SCOPED_TRACE(withFile ? "existing file" : "missing file");
      const std::int64_t sequence = withFile ? static_cast<std::int64_t>(kTimes.size()) : 0;
      const long faults = ForEachFault(crash, [&](TFaultyRecordFiles& files) {
        Prepare(withFile);
        const std::optional<std::string> before = FileState(StatsFile());
        const std::string oldBytes = before.value_or("");
        const std::string newBytes = oldBytes + SampleBytes(1, sequence);
        bool raised = false;
        try {
          EXPECT_EQ(AppendStatsRecord(NumberedSample(At(2024, 3, 5, 8, 0), 1), StatsPath(), files),
                    sequence);
        } catch (const EInOutError& error) {
          raised = true;
          EXPECT_NE(error.Message().find(StatsFile().string()), std::string::npos);
        }

        const std::optional<std::string> after = FileState(StatsFile());
        const bool isNew = after && *after == newBytes;
        // Only a stopped writer may leave part of a record after the old ones.
        const bool isOld = after.has_value() == before.has_value() &&
                           (!after || *after == oldBytes ||
                            (crash && test::WholeRecords(*after, kStatsRecordSize) == oldBytes));
        EXPECT_TRUE(isNew || isOld) << (after ? after->size() : 0) << " bytes";
        if (!raised) {
          EXPECT_TRUE(isNew);
        }
        EXPECT_TRUE(test::StrayFiles(Dir(), StatsFile(), files, crash).empty());

        const std::int64_t next = isNew ? sequence + 1 : sequence;
        EXPECT_EQ(AppendStatsRecord(NumberedSample(At(2024, 3, 5, 8, 0), 2), StatsPath()), next);
        EXPECT_EQ(FileBytes(StatsFile()), (isNew ? newBytes : oldBytes) + SampleBytes(2, next));
      });
      EXPECT_GE(faults, 7);
    }
  }
}

TEST_F(StatsFaultsTest, EveryFaultOfAnAveragingKeepsTheOldOrTheNewRecords) {
  // What a healthy averaging makes of the file.
  Prepare(true);
  std::string why;
  ASSERT_TRUE(AverageStatsBefore(StatsPath(), kCutOff, why)) << why;
  const std::string averaged = FileBytes(StatsFile());
  ASSERT_EQ(averaged.size(), 6 * kStatsRecordSize);  // three hours, three recent samples

  for (bool crash : {false, true}) {
    int leftCopies = 0;
    const long faults = ForEachFault(crash, [&](TFaultyRecordFiles& files) {
      Prepare(true);
      ASSERT_EQ(::chmod(StatsFile().c_str(), 0640), 0);
      const std::string before = FileBytes(StatsFile());

      std::string reason;
      const bool done = AverageStatsBefore(StatsPath(), kCutOff, reason, files);

      const std::string after = FileBytes(StatsFile());
      EXPECT_TRUE(after == before || after == averaged) << after.size() << " bytes";
      if (done) {
        EXPECT_EQ(after, averaged);
        EXPECT_EQ(reason, "");
      } else {
        EXPECT_NE(reason, "");
      }
      struct stat info {};
      ASSERT_EQ(::stat(StatsFile().c_str(), &info), 0);
      EXPECT_EQ(info.st_mode & 07777, 0640u);
      EXPECT_TRUE(test::StrayFiles(Dir(), StatsFile(), files, crash).empty());

      // The next run, after this process is gone: its copies are swept, the averaging made.
      if (test::HandTempFilesTo(deadPid_, StatsFile()) > 0) ++leftCopies;
      std::string healthyWhy;
      EXPECT_TRUE(AverageStatsBefore(StatsPath(), kCutOff, healthyWhy)) << healthyWhy;
      EXPECT_EQ(FileBytes(StatsFile()), averaged);
      EXPECT_EQ(test::EntryCount(Dir()), 1u);
      EXPECT_EQ(AppendStatsRecord(NumberedSample(At(2024, 3, 5, 8, 0), 1), StatsPath()),
                static_cast<std::int64_t>(kTimes.size()));
    });
    // Lock, sweep, read, write, mode, flush, rename and the folder's flush.
    EXPECT_GE(faults, 14);
    if (crash) {
      EXPECT_GT(leftCopies, 0);
    }
  }
}

TEST_F(StatsFaultsTest, EveryFaultOfARangeReadGivesAllOrNothing) {
  Prepare(true);
  const std::vector<TzsQuenlarServerStats> all = test::FileSamples(StatsFile());
  const std::vector<TzsQuenlarServerStats> wanted(all.begin() + 2, all.begin() + 7);
  for (bool crash : {false, true}) {
    const long faults = ForEachFault(crash, [&](TFaultyRecordFiles& files) {
      std::vector<TzsQuenlarServerStats> samples;
      EXPECT_NO_THROW(samples = ReadStatsRange(StatsPath(), kTimes[2], kTimes[6], files));
      if (!samples.empty()) {
        EXPECT_EQ(samples, wanted);
      }
    });
    EXPECT_GE(faults, 6);
  }
}

}  // namespace
}  // namespace quenlar
