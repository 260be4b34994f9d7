#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <thread>

#include "stats_test_util.h"
#include "storage/stats/stats_log.h"

namespace quenlar {
namespace {

using test::At;
using test::FileSamples;
using test::NumberedSample;
using test::StatsFileTest;
using test::WriteSamples;

// Old samples every minute over two days, then appends of new ones while averagings with a
// cut-off that moves forward an hour at a time keep replacing the file.
class StatsConcurrencyTest : public StatsFileTest {
 protected:
  static constexpr int kOldSamples = 2 * 1440;
  static constexpr int kAppends = 300;
  const TDateTime kOldStart = At(2024, 1, 1, 0, 0);
  const TDateTime kNewStart = At(2024, 6, 1, 0, 0);

  void SetUp() override {
    std::vector<TDateTime> times;
    for (int i = 0; i < kOldSamples; ++i) times.push_back(kOldStart + i / 1440.0);
    WriteSamples(StatsFile(), times);
  }

  // Averages until `done`, every run with a later cut-off so every run replaces the file;
  // returns the number of runs, or -1 when one failed.
  int AverageUntil(const std::atomic<bool>& done) {
    int runs = 0;
    for (int hour = 1; !done || hour <= 2; ++hour) {
      std::string why;
      if (!AverageStatsBefore(StatsPath(), kOldStart + (hour % 48) / 24.0, why)) {
        ADD_FAILURE() << why;
        return -1;
      }
      ++runs;
    }
    return runs;
  }

  void AppendNewSamples() {
    for (int i = 0; i < kAppends; ++i) {
      AppendStatsRecord(NumberedSample(kNewStart + i / 1440.0, 100000 + i), StatsPath());
    }
  }

  // Every appended sample is in the file, in order, with consecutive numbers after the old
  // ones; the old ones were averaged without a gap in the numbering.
  void ExpectEveryAppendSurvived() {
    const auto samples = FileSamples(StatsFile());
    ASSERT_GE(samples.size(), static_cast<std::size_t>(kAppends));
    const std::size_t firstNew = samples.size() - kAppends;
    for (std::size_t i = 0; i < firstNew; ++i) {
      EXPECT_LT(samples[i].TimeStamp, kNewStart);
      EXPECT_EQ(samples[i].Marker, kStatsRecordMarker);
    }
    for (int i = 0; i < kAppends; ++i) {
      const TzsQuenlarServerStats& sample = samples[firstNew + static_cast<std::size_t>(i)];
      TzsQuenlarServerStats expected = NumberedSample(kNewStart + i / 1440.0, 100000 + i);
      expected.SequenceNumber = kOldSamples + i;
      expected.Marker = kStatsRecordMarker;
      EXPECT_EQ(sample, expected) << "append " << i;
    }
  }
};

TEST_F(StatsConcurrencyTest, ThreadAppendsSurviveAveragingsInAnotherThread) {
  std::atomic<bool> done{false};
  int runs = 0;
  std::thread averager([&] { runs = AverageUntil(done); });
  AppendNewSamples();
  done = true;
  averager.join();
  EXPECT_GT(runs, 0);
  ExpectEveryAppendSurvived();
}

TEST_F(StatsConcurrencyTest, ProcessAppendsSurviveAveragingsInAnotherProcess) {
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    int status = 0;
    try {
      AppendNewSamples();
    } catch (...) {
      status = 1;
    }
    ::_exit(status);
  }
  int status = 0;
  int runs = 0;
  bool exited = false;
  for (int hour = 1; !exited; ++hour) {
    std::string why;
    if (!AverageStatsBefore(StatsPath(), kOldStart + (hour % 48) / 24.0, why)) {
      ADD_FAILURE() << why;
      break;
    }
    ++runs;
    exited = ::waitpid(child, &status, WNOHANG) == child;
  }
  if (!exited) ::waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_GT(runs, 0);
  ExpectEveryAppendSurvived();
}

}  // namespace
}  // namespace quenlar
