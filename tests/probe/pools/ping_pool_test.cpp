// The ping pool with an echo that takes its time on the test clock: never more echoes
// outstanding than the limit, every computer replied to once, completion once after the last
// reply, and nothing after the pool is cut off.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "probe/pools/ping_control_thread.h"
#include "probe/pools/pool_thread.h"
#include "util/clock_for_tests.h"

namespace quenlar {
namespace {

// Counts the echoes under way; each takes 50 ms of the test clock. Hosts named FAIL… time out.
class TCountingEcho {
 public:
  TPingEcho Echo() {
    return [this](const std::string& host, std::uint32_t timeoutMS) {
      {
        std::lock_guard guard(mutex_);
        ++outstanding_;
        most_ = std::max(most_, outstanding_);
      }
      SleepFor(std::chrono::milliseconds(50));
      {
        std::lock_guard guard(mutex_);
        --outstanding_;
      }
      TICMPReply reply;
      reply.Host = host;
      reply.TimeoutMS = timeoutMS;
      reply.Success = host.rfind("FAIL", 0) != 0;
      reply.Status = reply.Success ? "IP_SUCCESS" : "IP_REQ_TIMED_OUT";
      reply.RoundTripMS = reply.Success ? 50 : 0;
      return reply;
    };
  }
  int Most() {
    std::lock_guard guard(mutex_);
    return most_;
  }

 private:
  std::mutex mutex_;
  int outstanding_ = 0;
  int most_ = 0;
};

struct TPingRecord {
  std::mutex mutex;
  std::vector<std::string> replies;
  std::vector<int> percents;
  std::vector<std::string> failures;
  std::vector<std::string> successes;
  int completions = 0;
  std::size_t repliesAtCompletion = 0;

  TPingPoolCallbacks Callbacks() {
    TPingPoolCallbacks callbacks;
    callbacks.OnReply = [this](const std::string& host, int percent, const TICMPReply& reply) {
      std::lock_guard guard(mutex);
      EXPECT_EQ(reply.Host, host);
      replies.push_back(host);
      percents.push_back(percent);
    };
    callbacks.OnSuccess = [this](const std::string& host) {
      std::lock_guard guard(mutex);
      successes.push_back(host);
    };
    callbacks.OnFail = [this](const std::string& host, const std::string& status, int) {
      std::lock_guard guard(mutex);
      EXPECT_EQ(status, "IP_REQ_TIMED_OUT");
      failures.push_back(host);
    };
    callbacks.OnComplete = [this] {
      std::lock_guard guard(mutex);
      ++completions;
      repliesAtCompletion = replies.size();
    };
    return callbacks;
  }
};

TStringList Hosts(int count, int failing) {
  TStringList list;
  for (int i = 0; i < count; ++i) {
    list.Add((i < failing ? "FAIL" : "PC") + std::to_string(i));
  }
  return list;
}

class PingPoolTest : public ::testing::Test {
 protected:
  TTestClockScope clock;
  TCountingEcho echo;
  TPingRecord record;

  // A pool over `hosts` with at most `limit` echoes at a time, run to its end.
  void RunToEnd(const TStringList& hosts, int limit) {
    auto pool = StartPingPool(hosts, 1200, limit, record.Callbacks(), echo.Echo());
    EXPECT_EQ(pool->WaitFor(std::chrono::minutes(1)), TPoolWaitResult::Finished);
    EXPECT_TRUE(WaitForPoolThreadsToEnd(std::chrono::minutes(1)));
  }
};

TEST_F(PingPoolTest, NeverMoreEchoesOutstandingThanTheLimit) {
  RunToEnd(Hosts(100, 7), 10);
  EXPECT_EQ(echo.Most(), 10);
  std::lock_guard guard(record.mutex);
  EXPECT_EQ(record.completions, 1);
  EXPECT_EQ(record.repliesAtCompletion, 100u);
  std::set<std::string> distinct(record.replies.begin(), record.replies.end());
  EXPECT_EQ(distinct.size(), 100u);
  EXPECT_EQ(record.failures.size(), 7u);
  EXPECT_EQ(record.successes.size(), 93u);
  EXPECT_TRUE(std::is_sorted(record.percents.begin(), record.percents.end()));
  EXPECT_EQ(record.percents.back(), 100);
  // 100 echoes of 50 ms, 10 at a time: ten rounds, not a hundred.
  EXPECT_LT(clock.Elapsed(), std::chrono::seconds(2));
}

TEST_F(PingPoolTest, ALimitAboveTheCountIsTheCount) {
  RunToEnd(Hosts(3, 0), 40);
  EXPECT_EQ(echo.Most(), 3);
  std::lock_guard guard(record.mutex);
  EXPECT_EQ(record.percents, (std::vector<int>{33, 66, 100}));
}

TEST_F(PingPoolTest, ADetachedPoolCallsNothingMore) {
  auto pool = StartPingPool(Hosts(50, 0), 1200, 5, record.Callbacks(), echo.Echo());
  pool->Detach();
  pool->Terminate();
  EXPECT_EQ(pool->WaitFor(std::chrono::minutes(1)), TPoolWaitResult::Finished);
  EXPECT_TRUE(WaitForPoolThreadsToEnd(std::chrono::minutes(1)));
  std::lock_guard guard(record.mutex);
  EXPECT_TRUE(record.replies.empty());
  EXPECT_EQ(record.completions, 0);
}

}  // namespace
}  // namespace quenlar
