/*
 * Tests that AppendEventRecord keeps a log of whole, consecutively numbered records when several
 * writers share it: threads of one process, forked processes, and an appender racing repeated
 * TruncateEventLog calls. The last two tests hold flock on an open descriptor of the log, then
 * replace or delete the file while an append waits on that lock, and check that the append goes to
 * whatever file is at the path once the lock is released. Results are checked as FileSequences
 * read back from the file against Range(start, count).
 */
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <map>
#include <thread>

#include "event_log_test_util.h"
#include "storage/event_log.h"

namespace quenlar {
namespace {

using test::EventLogTest;
using test::FileSequences;
using test::Range;

using EventLogConcurrencyTest = EventLogTest;

// Takes the vector by value, so the caller's lists keep the order in which each writer got its
// numbers.
std::vector<std::int64_t> Sorted(std::vector<std::int64_t> values) {
  std::sort(values.begin(), values.end());
  return values;
}

TEST_F(EventLogConcurrencyTest, ThreadsNeverInterleaveOrLoseRecords) {
  constexpr int kThreads = 8;
  constexpr int kAppends = 200;
  std::vector<std::vector<std::int64_t>> assigned(kThreads);
  std::vector<std::thread> threads;
  const std::string path = LogPath();  // starts missing: creation races too
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < kAppends; ++i) {
        // Each thread pushes only into its own assigned[t], so the vectors need no lock; t *
        // kAppends + i gives every record a message no other record has.
        assigned[t].push_back(AppendEventRecord(test::NumberedRecord(t * kAppends + i), path));
      }
    });
  }
  for (std::thread& thread : threads) thread.join();

  EXPECT_EQ(FileSequences(LogFile()), Range(0, kThreads * kAppends));
  std::vector<std::int64_t> all;
  for (const auto& list : assigned) all.insert(all.end(), list.begin(), list.end());
  // Together the 1600 numbers handed out are 0 through 1599, each once, so no two appends ever
  // read the same last record.
  EXPECT_EQ(Sorted(all), Range(0, kThreads * kAppends));

  // Every record is whole: it carries its writer's message and its marker.
  TzsEventArray events;
  ASSERT_EQ(ReadEventLog(kThreads * kAppends, events, path), kThreads * kAppends);
  std::map<std::string, int> messages;
  for (const TzsEventRecord& event : events) ++messages[event.Message];
  // 1600 distinct messages means no record was lost, doubled, or overwritten by another writer.
  EXPECT_EQ(messages.size(), static_cast<std::size_t>(kThreads * kAppends));
}

TEST_F(EventLogConcurrencyTest, ProcessesNeverInterleaveOrLoseRecords) {
  constexpr int kProcesses = 4;
  constexpr int kAppends = 150;
  const std::string path = LogPath();
  std::vector<pid_t> children;
  for (int p = 0; p < kProcesses; ++p) {
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    // In the child a failure cannot be reported through gtest, so any exception becomes exit
    // status 1; _exit leaves without running atexit handlers or static destructors copied from the
    // parent.
    if (pid == 0) {
      int status = 0;
      try {
        for (int i = 0; i < kAppends; ++i) {
          AppendEventRecord(test::NumberedRecord(p * kAppends + i), path);
        }
      } catch (...) {
        status = 1;
      }
      ::_exit(status);
    }
    children.push_back(pid);
  }
  for (pid_t pid : children) {
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    // A child counts as good only if it exited normally with status 0.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  // 4 processes × 150 appends: records 0 through 599, in file order.
  EXPECT_EQ(FileSequences(LogFile()), Range(0, kProcesses * kAppends));
}

TEST_F(EventLogConcurrencyTest, AppendsRacingTruncationsLoseNothing) {
  constexpr int kAppends = 600;
  constexpr std::int64_t kKeep = 50;
  const std::string path = LogPath();
  // Atomic because the truncator thread reads it while the appender thread sets it.
  std::atomic<bool> done{false};
  std::vector<std::int64_t> assigned;
  std::thread appender([&] {
    for (int i = 0; i < kAppends; ++i)
      assigned.push_back(AppendEventRecord(test::NumberedRecord(i), path));
    done = true;
  });
  std::thread truncator([&] {
    while (!done) TruncateEventLog(kKeep, path);
  });
  appender.join();
  truncator.join();

  // A record written into a file that a truncation was replacing would be lost, and the next
  // append would hand out its number again.
  EXPECT_EQ(assigned, Range(0, kAppends));
  const std::vector<std::int64_t> kept = FileSequences(LogFile());
  ASSERT_FALSE(kept.empty());
  // Truncation removes only older records, so the newest one, 599, is always kept.
  EXPECT_EQ(kept.back(), kAppends - 1);
  EXPECT_EQ(kept, Range(kept.front(), static_cast<std::int64_t>(kept.size())));
  // The size is exactly the whole records kept, so no truncation left part of a record behind.
  EXPECT_EQ(std::filesystem::file_size(LogFile()), kept.size() * kEventRecordSize);
}

TEST_F(EventLogConcurrencyTest, AppendWaitingOnAReplacedFileGoesToTheNewOne) {
  // Stand in for a truncation: hold the lock of the old file, replace the file, release.
  test::WriteRecords(LogFile(), 0, 10);
  // Read-only is enough, since flock locks through any open descriptor of the file.
  const int old = ::open(LogFile().c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(old, 0);
  ASSERT_EQ(::flock(old, LOCK_EX), 0);

  std::int64_t assigned = -1;
  std::thread appender([&] { assigned = AppendEventRecord(test::NumberedRecord(99), LogPath()); });
  // The sleep only makes it likely the appender is blocked before the file is replaced; the checks
  // hold either way.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));  // let it block on the lock

  const std::filesystem::path replacement = Dir() / "replacement";
  // The replacement holds records 7, 8 and 9 and is renamed over the log path while the old file
  // stays open through old.
  test::WriteRecords(replacement, 7, 3);
  std::filesystem::rename(replacement, LogFile());
  ASSERT_EQ(::flock(old, LOCK_UN), 0);
  appender.join();

  // The old file also ended at 9, so the number alone cannot tell which file was used; the
  // replacement's 7 through 10 and the old file's unchanged size do.
  EXPECT_EQ(assigned, 10);
  EXPECT_EQ(FileSequences(LogFile()), Range(7, 4));
  struct stat info {};
  ASSERT_EQ(::fstat(old, &info), 0);
  EXPECT_EQ(info.st_size, static_cast<off_t>(10 * kEventRecordSize));  // old file untouched
  ::close(old);
}

TEST_F(EventLogConcurrencyTest, AppendWaitingOnADeletedFileCreatesANewOne) {
  test::WriteRecords(LogFile(), 0, 3);
  const int old = ::open(LogFile().c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(old, 0);
  ASSERT_EQ(::flock(old, LOCK_EX), 0);

  std::int64_t assigned = -1;
  std::thread appender([&] { assigned = AppendEventRecord(test::NumberedRecord(5), LogPath()); });
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  // The old file is removed while the appender still waits for its lock.
  std::filesystem::remove(LogFile());
  ASSERT_EQ(::flock(old, LOCK_UN), 0);
  appender.join();
  ::close(old);

  // The deleted file's numbers are not continued: the append finds no file, creates one and starts
  // at 0.
  EXPECT_EQ(assigned, 0);
  EXPECT_EQ(FileSequences(LogFile()), Range(0, 1));
}

}  // namespace
}  // namespace quenlar
