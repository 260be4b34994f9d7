// The test clock moves time only when every participating thread waits on it, straight to the
// earliest deadline; a notified condition wakes without time moving. Every expectation is on
// virtual time, so none depends on the machine's speed.
#include "util/clock.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>
#include <vector>

#include "util/clock_for_tests.h"

namespace quenlar {
namespace {

using namespace std::chrono_literals;

const TDateTime kStart = EncodeDateTime(2024, 3, 1, 8, 0, 0, 0);

// The state a test's threads report through: a flag or a count under one lock.
struct TBoard {
  std::mutex mutex;
  std::condition_variable changed;
  int done = 0;
  bool go = false;

  void Finish() {
    std::lock_guard<std::mutex> guard(mutex);
    ++done;
    changed.notify_all();
  }
  // Waits on the clock, far longer than any test runs in virtual time.
  bool AwaitDone(int count) {
    std::unique_lock<std::mutex> lock(mutex);
    return WaitFor(changed, lock, 24h, [&] { return done >= count; });
  }
};

TEST(TestClockTest, TimeJumpsToTheEarliestDeadlineWhenEveryParticipantWaits) {
  TTestClockScope clock(kStart);
  TBoard board;
  std::thread worker([&board, participant = TClockParticipant()] {
    SleepFor(5s);
    board.Finish();
  });
  SleepFor(2s);
  EXPECT_EQ(clock.Elapsed(), 2s);
  EXPECT_EQ(CompareDateTime(Now(), kStart + 2.0 / kSecsPerDay), 0);
  {
    std::lock_guard<std::mutex> guard(board.mutex);
    EXPECT_EQ(board.done, 0);  // the worker's deadline is still ahead
  }
  EXPECT_TRUE(board.AwaitDone(1));
  EXPECT_EQ(clock.Elapsed(), 5s);
  EXPECT_EQ(CompareDateTime(Now(), kStart + 5.0 / kSecsPerDay), 0);
  worker.join();
}

TEST(TestClockTest, ANotifiedConditionWakesWithoutTimeMoving) {
  TTestClockScope clock(kStart);
  TBoard board;
  TBoard report;
  bool woken = false;
  TClock::TDuration wokeAt{};
  std::thread waiter([&, participant = TClockParticipant()] {
    {
      std::unique_lock<std::mutex> lock(board.mutex);
      woken = WaitFor(board.changed, lock, 60s, [&] { return board.go; });
      wokeAt = clock.Elapsed();
    }
    report.Finish();
  });
  // Once this sleep ends the waiter is certainly inside its wait.
  SleepFor(1s);
  {
    std::lock_guard<std::mutex> guard(board.mutex);
    board.go = true;
  }
  board.changed.notify_all();
  EXPECT_TRUE(report.AwaitDone(1));
  waiter.join();
  EXPECT_TRUE(woken);
  EXPECT_EQ(wokeAt, 1s);
  EXPECT_EQ(clock.Elapsed(), 1s);
}

TEST(TestClockTest, AConditionNeverMetTimesOutAtItsDeadline) {
  TTestClockScope clock(kStart);
  TBoard board;
  std::unique_lock<std::mutex> lock(board.mutex);
  EXPECT_FALSE(WaitFor(board.changed, lock, 10s, [&] { return board.go; }));
  EXPECT_TRUE(lock.owns_lock());
  EXPECT_EQ(clock.Elapsed(), 10s);
}

TEST(TestClockTest, APredicateThatThrowsEndsItsWaitAndTheClockGoesOn) {
  TTestClockScope clock(kStart);
  TBoard board;
  int calls = 0;
  {
    std::unique_lock<std::mutex> lock(board.mutex);
    EXPECT_THROW(WaitFor(board.changed, lock, 10s,
                         [&]() -> bool {
                           if (++calls > 1) throw std::runtime_error("broken state");
                           return false;
                         }),
                 std::runtime_error);
  }
  // The predicate is asked again when the wait wakes: by the lost-wakeup guard, or once the clock
  // has reached the deadline, whichever comes first on a loaded machine. Either way the wait is
  // withdrawn and time goes on from there.
  const TClock::TDuration afterThrow = clock.Elapsed();
  EXPECT_TRUE(afterThrow == 0s || afterThrow == 10s) << afterThrow.count();
  SleepFor(1s);
  EXPECT_EQ(clock.Elapsed(), afterThrow + 1s);
}

TEST(TestClockTest, SleepersWakeInOrderOfTheirDeadlinesAtThoseVirtualTimes) {
  TTestClockScope clock(kStart);
  const std::vector<TClock::TDuration> sleeps = {3s, 1s, 2500ms, 1s};
  struct TWake {
    TClock::TDuration slept;
    TClock::TDuration at;
  };
  TBoard board;
  std::vector<TWake> wakes;
  std::vector<std::thread> threads;
  for (TClock::TDuration sleep : sleeps) {
    threads.emplace_back([&, sleep, participant = TClockParticipant()] {
      SleepFor(sleep);
      {
        std::lock_guard<std::mutex> guard(board.mutex);
        wakes.push_back({sleep, clock.Elapsed()});
      }
      board.Finish();
    });
  }
  EXPECT_TRUE(board.AwaitDone(static_cast<int>(sleeps.size())));
  for (auto& thread : threads) thread.join();
  ASSERT_EQ(wakes.size(), sleeps.size());
  for (std::size_t i = 0; i < wakes.size(); ++i) {
    EXPECT_EQ(wakes[i].at, wakes[i].slept) << i;
    if (i > 0) {
      EXPECT_LE(wakes[i - 1].slept, wakes[i].slept) << i;
    }
  }
  EXPECT_EQ(clock.Elapsed(), 3s);
}

TEST(TestClockTest, ASleeperHoldingTheLockOfAConditionWaiterStillGetsItsTime) {
  // As a product thread that sleeps inside a critical section a waiter uses.
  TTestClockScope clock(kStart);
  TBoard board;
  TBoard report;
  TClock::TDuration wokeAt{};
  std::thread waiter([&, participant = TClockParticipant()] {
    {
      std::unique_lock<std::mutex> lock(board.mutex);
      WaitFor(board.changed, lock, 10s, [&] { return board.go; });
      wokeAt = clock.Elapsed();
    }
    report.Finish();
  });
  SleepFor(1s);
  {
    std::lock_guard<std::mutex> guard(board.mutex);
    SleepFor(1s);
    board.go = true;
  }
  board.changed.notify_all();
  EXPECT_TRUE(report.AwaitDone(1));
  waiter.join();
  EXPECT_EQ(wokeAt, 2s);
}

TEST(TestClockTest, AThreadJoiningOutsideTheClockLetsTimeMove) {
  TTestClockScope clock(kStart);
  std::thread sleeper([participant = TClockParticipant()] { SleepFor(10s); });
  {
    TBlockingOutsideClock aside;
    sleeper.join();
  }
  EXPECT_EQ(clock.Elapsed(), 10s);
}

TEST(TestClockTest, AWaitByAThreadThatDoesNotTakePartIsRefused) {
  TTestClockScope clock(kStart);
  bool refused = false;
  {
    // With the installing thread aside nobody takes part, so any wait would move time at once.
    TBlockingOutsideClock aside;
    std::thread stranger([&refused] {
      try {
        SleepFor(1s);
      } catch (const std::logic_error&) {
        refused = true;
      }
    });
    stranger.join();
  }
  EXPECT_TRUE(refused);
  EXPECT_EQ(clock.Elapsed(), 0s);
}

TEST(TestClockTest, EndingTheClockReleasesEveryWait) {
  TTestClockScope clock(kStart);
  std::thread sleeper([participant = TClockParticipant()] { SleepFor(1h); });
  clock.Clock().End();
  sleeper.join();
  EXPECT_EQ(clock.Elapsed(), 0s);
}

TEST(TestClockTest, FixedTimeStaysUntilSetOrSlept) {
  TTestClockScope clock(kStart);
  EXPECT_EQ(Now(), kStart);
  EXPECT_EQ(Now(), kStart);
  const TDateTime later = kStart + 10;
  clock.Set(later);
  EXPECT_EQ(Now(), later);
  EXPECT_EQ(clock.Elapsed(), 0s);  // setting the date-time does not move monotonic time
  const TClock::TTimePoint before = MonotonicNow();
  SleepFor(1h);
  EXPECT_EQ(MonotonicNow() - before, 1h);
  EXPECT_EQ(CompareDateTime(Now(), later + 1.0 / 24), 0);
}

TEST(TestClockTest, ScopesNestAndRestoreTheClockTheyReplaced) {
  const TDateTime outerStart = kStart;
  const TDateTime innerStart = kStart + 100;
  {
    TTestClockScope outer(outerStart);
    {
      TTestClockScope inner(innerStart);
      EXPECT_EQ(Now(), innerStart);
    }
    EXPECT_EQ(Now(), outerStart);
    TTestClockScope following;  // starts where the replaced clock stands
    EXPECT_EQ(Now(), outerStart);
  }
  EXPECT_GT(Now(), EncodeDate(2020, 1, 1));
}

TEST(RealClockTest, WaitsEndAsSoonAsTheConditionHolds) {
  TBoard board;
  std::thread notifier([&board] {
    std::lock_guard<std::mutex> guard(board.mutex);
    board.go = true;
    board.changed.notify_all();
  });
  {
    std::unique_lock<std::mutex> lock(board.mutex);
    EXPECT_TRUE(WaitFor(board.changed, lock, 1h, [&] { return board.go; }));
    EXPECT_TRUE(WaitUntil(board.changed, lock, MonotonicNow() - 1s, [&] { return board.go; }));
  }
  notifier.join();
  std::unique_lock<std::mutex> lock(board.mutex);
  EXPECT_FALSE(WaitFor(board.changed, lock, 0s, [] { return false; }));
}

TEST(RealClockTest, DeadlinesSaturateInsteadOfOverflowing) {
  const TClock::TTimePoint start = MonotonicNow();
  struct TCase {
    TClock::TDuration duration;
    TClock::TTimePoint expected;
  };
  const TCase cases[] = {
      {5s, start + 5s},
      {0s, start},
      {-5s, start},
      {TClock::TDuration::max(), TClock::TTimePoint::max()},
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(DeadlineAfter(start, c.duration), c.expected) << c.duration.count();
  }
  SleepFor(-1s);  // returns at once
  EXPECT_GE(MonotonicNow(), start);
}

}  // namespace
}  // namespace quenlar
