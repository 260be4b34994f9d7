// The detail pool against lab hosts: one worker per computer up to the limit, one result per
// computer with the pool's percentage, failures with the message that failed them, a worker
// that hangs beyond the probe time-out, and a pool cut off from its caller.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "../../lab/lab_fixture.h"
#include "../../lab/scoped_lab.h"
#include "../../lab/workstation_host.h"
#include "log_recorder.h"
#include "probe/pools/ni_control_thread.h"
#include "probe/pools/pool_thread.h"
#include "util/clock_for_tests.h"

namespace quenlar {
namespace {

// PC1 and WS1..WS3 answer; PC2 is offline; DENIED refuses the access checks; SLOW takes 30 s
// for every call it answers.
class DetailPoolTest : public ::testing::Test {
 protected:
  DetailPoolTest() {
    for (int i = 1; i <= 3; ++i) {
      std::string name = "WS" + std::to_string(i);
      fixture_.Write("hosts/" + name + ".ini",
                     WorkstationHost(name, "127.1.0." + std::to_string(20 + i)));
    }
    fixture_.Write(
        "hosts/DENIED.ini",
        WorkstationHost("DENIED", "127.1.0.11", true, "",
                        "[Faults]\nadmin_share_denied = yes\nservice_manager_denied = yes\n"));
    fixture_.Write("hosts/SLOW.ini",
                   WorkstationHost("SLOW", "127.1.0.12", true, "", "[Faults]\ndelay_ms = 30000\n"));
    lab_ = std::make_unique<TScopedLab>(fixture_.Dir());
  }
  // The destructor body runs before any member is destroyed, so this wait happens while log_,
  // mutex_ and the result fields the callbacks write still exist.
  ~DetailPoolTest() override {
    // Nothing of one test's pools may still run into the next.
    EXPECT_TRUE(WaitForPoolThreadsToEnd(std::chrono::minutes(5)));
  }

  struct TOutcome {
    bool success = false;
    bool pinged = false;
    std::string failureText;
    std::string userName;
  };

  // Every callback takes mutex_, the same lock the tests hold while reading results. OnSuccess
  // takes pinged from the ping results, while OnFail receives it as an argument. A later report
  // for the same computer would overwrite the earlier one in outcomes_.
  TDetailPoolCallbacks Callbacks() {
    TDetailPoolCallbacks callbacks;
    callbacks.Log = log_.Log();
    callbacks.OnComplete = [this] {
      std::lock_guard guard(mutex_);
      ++completions_;
    };
    callbacks.OnSuccess = [this](const TMachineInfoRec_QS2& record, int percent,
                                 const TPingResults& results) {
      std::lock_guard guard(mutex_);
      percents_.push_back(percent);
      outcomes_[record.ComputerName] = TOutcome{true, results.Success, "", record.UserName};
    };
    callbacks.OnFail = [this](const std::string& computer, bool pinged, const TPingResults&,
                              const std::string& failureText, int percent) {
      std::lock_guard guard(mutex_);
      percents_.push_back(percent);
      outcomes_[computer] = TOutcome{false, pinged, failureText, ""};
    };
    return callbacks;
  }

  static TStringList List(const std::vector<std::string>& names) {
    TStringList list;
    for (const auto& name : names) list.Add(name);
    return list;
  }

  std::vector<std::string> Messages() {
    std::vector<std::string> messages;
    for (const auto& line : log_.Lines()) messages.push_back(line.msg);
    return messages;
  }
  bool Logged(const std::string& message) {
    auto messages = Messages();
    return std::find(messages.begin(), messages.end(), message) != messages.end();
  }

  TLabFixture fixture_;
  // Held by pointer so a test can destroy the lab and start a new one after rewriting a host file.
  std::unique_ptr<TScopedLab> lab_;
  TLogRecorder log_;
  std::mutex mutex_;
  // Counts OnComplete calls; a finished pool must make exactly one.
  int completions_ = 0;
  // Percentages in arrival order, from both OnSuccess and OnFail.
  std::vector<int> percents_;
  std::map<std::string, TOutcome> outcomes_;
};

TEST_F(DetailPoolTest, MakesOneWorkerPerComputerWhenTheLimitIsHigher) {
  TDetailPoolOptions options;
  // 40 exceeds the three computers, so only three workers are made and no fourth is logged.
  options.MaxThreads = 40;
  options.WithSoftware = true;
  auto pool = StartDetailPool(List({"WS1", "WS2", "WS3"}), options, Callbacks());
  ASSERT_TRUE(pool);
  EXPECT_EQ(pool->WaitFor(std::chrono::minutes(2)), TPoolWaitResult::Finished);
  EXPECT_TRUE(Logged("Creating 3 threads."));
  EXPECT_TRUE(Logged("Create threads - COMPLETE. 3 threads created."));
  EXPECT_FALSE(Logged("Creating Thread : 4"));
  std::lock_guard guard(mutex_);
  // The figures follow completed count times 100 over 3 with truncation, giving 33, 66 and 100 in
  // order whichever computer finishes first.
  EXPECT_EQ(percents_, (std::vector<int>{33, 66, 100}));
  EXPECT_EQ(completions_, 1);
  ASSERT_EQ(outcomes_.size(), 3u);
  for (const auto& [name, outcome] : outcomes_) {
    EXPECT_TRUE(outcome.success) << name << ": " << outcome.failureText;
  }
}

TEST_F(DetailPoolTest, EachComputerEndsInOneResult) {
  TDetailPoolOptions options;
  // Two workers share five computers, and the access checks are on so that DENIED fails through
  // them.
  options.MaxThreads = 2;
  options.SecurityAccessCheck = true;
  auto pool =
      StartDetailPool(List({"WS1", "PC2", "DENIED", "NOSUCHPC", "WS2"}), options, Callbacks());
  ASSERT_TRUE(pool);
  EXPECT_EQ(pool->WaitFor(std::chrono::minutes(2)), TPoolWaitResult::Finished);
  std::lock_guard guard(mutex_);
  struct TCase {
    std::string computer;
    bool success;
    bool pinged;
    // An empty failureStart accepts any text, since rfind of an empty string at 0 returns 0.
    std::string failureStart;  // the message that failed it begins with this
  };
  const std::vector<TCase> cases = {
      {"WS1", true, true, ""},
      {"WS2", true, true, ""},
      {"PC2", false, false, ""},
      // It answers the echo; the refused check is a warning, which fails it.
      {"DENIED", false, true, "Access Failed : 5"},
      {"NOSUCHPC", false, false, ""},
  };
  // Exactly five entries, so each computer reported once, the offline and unknown ones included.
  ASSERT_EQ(outcomes_.size(), cases.size());
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.computer);
    ASSERT_TRUE(outcomes_.count(c.computer));
    const TOutcome& outcome = outcomes_[c.computer];
    EXPECT_EQ(outcome.success, c.success);
    EXPECT_EQ(outcome.pinged, c.pinged);
    EXPECT_EQ(outcome.failureText.rfind(c.failureStart, 0), 0u) << outcome.failureText;
  }
  // Five results advance the percentage in steps of 20 up to 100.
  EXPECT_EQ(percents_, (std::vector<int>{20, 40, 60, 80, 100}));
  // Relayed lines name the worker and the computer.
  auto lines = log_.Lines();
  // The relayed warning is level 4 under the computer's name, and its message starts with a
  // bracketed worker tag before the computer and the failure text.
  EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const TLoggedLine& line) {
    return line.computerName == "DENIED" && line.level == 4 &&
           line.msg.find("] DENIED : Access Failed : 5") != std::string::npos &&
           line.msg.front() == '[';
  }));
}

TEST_F(DetailPoolTest, UserOnlyWorkReadsTheUser) {
  // Rewrites WS1 with a logged-on user and restarts the lab to serve the new file; reset comes
  // first so the two labs never run together.
  fixture_.Write("hosts/WS1.ini", WorkstationHost("WS1", "127.1.0.21", true, "jdoe"));
  lab_.reset();
  lab_ = std::make_unique<TScopedLab>(fixture_.Dir());
  TDetailPoolOptions options;
  options.UserOnly = true;
  auto pool = StartDetailPool(List({"WS1"}), options, Callbacks());
  ASSERT_TRUE(pool);
  EXPECT_EQ(pool->WaitFor(std::chrono::minutes(2)), TPoolWaitResult::Finished);
  std::lock_guard guard(mutex_);
  ASSERT_TRUE(outcomes_.count("WS1"));
  EXPECT_TRUE(outcomes_["WS1"].success) << outcomes_["WS1"].failureText;
  // A containment check, since the read user name may carry more than the name written.
  EXPECT_NE(outcomes_["WS1"].userName.find("jdoe"), std::string::npos) << outcomes_["WS1"].userName;
}

TEST_F(DetailPoolTest, AnEmptyListStartsNothing) {
  // An empty list returns no pool, logs one level 3 message under StartThreads with no computer,
  // and never calls OnComplete.
  auto pool = StartDetailPool(TStringList(), TDetailPoolOptions(), Callbacks());
  EXPECT_FALSE(pool);
  auto lines = log_.Lines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], (TLoggedLine{"There are no computers to collect information from.", 3,
                                   "StartThreads", ""}));
  EXPECT_EQ(completions_, 0);
}

TEST_F(DetailPoolTest, AWorkerThatHangsIsLeftBehindAndNeverReports) {
  TTestClockScope clock;
  TDetailPoolOptions options;
  // A 1000 ms probe time-out against a host that takes 30 s per call, so the pool must finish well
  // before the slow host answers.
  options.ProbeTimeOut = 1000;
  auto pool = StartDetailPool(List({"SLOW", "WS1"}), options, Callbacks());
  ASSERT_TRUE(pool);
  EXPECT_EQ(pool->WaitFor(std::chrono::seconds(20)), TPoolWaitResult::Finished);
  // Elapsed is read from the test clock installed by TTestClockScope.
  EXPECT_LT(clock.Elapsed(), std::chrono::seconds(30)) << "the pool waited for the slow host";
  // Let the slow host's calls run out; its worker has been told to end by then.
  EXPECT_TRUE(WaitForPoolThreadsToEnd(std::chrono::hours(2)));
  EXPECT_TRUE(Logged("Timeout Expired : 1000ms"));
  auto lines = log_.Lines();
  EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const TLoggedLine& line) {
    return line == TLoggedLine{"Timeout waitng for thread.", 6,
                               "TNIControlThread.WaitForAllSuspended", "SLOW"};
  }));
  std::lock_guard guard(mutex_);
  EXPECT_EQ(completions_, 1);
  // SLOW is abandoned rather than failed: it gets no OnSuccess or OnFail, while WS1 reports and
  // OnComplete still runs once.
  EXPECT_EQ(outcomes_.count("SLOW"), 0u);
  EXPECT_TRUE(outcomes_.count("WS1"));
}

TEST_F(DetailPoolTest, ADetachedPoolCallsNothingMore) {
  TTestClockScope clock;
  TDetailPoolOptions options;
  // A 600000 ms time-out keeps the pool waiting on SLOW far past the 5 s wait, so WaitFor returns
  // TimedOut.
  options.ProbeTimeOut = 600000;
  auto pool = StartDetailPool(List({"SLOW"}), options, Callbacks());
  ASSERT_TRUE(pool);
  EXPECT_EQ(pool->WaitFor(std::chrono::seconds(5)), TPoolWaitResult::TimedOut);
  // Detach comes before Terminate; from here on the log count taken below must not grow and no
  // callback may run, even once the pool and its workers end.
  pool->Detach();
  std::size_t linesAtDetach = log_.Lines().size();
  pool->Terminate();
  EXPECT_EQ(pool->WaitFor(std::chrono::minutes(30)), TPoolWaitResult::Finished);
  EXPECT_TRUE(WaitForPoolThreadsToEnd(std::chrono::hours(2)));
  EXPECT_EQ(log_.Lines().size(), linesAtDetach);
  std::lock_guard guard(mutex_);
  EXPECT_EQ(completions_, 0);
  EXPECT_TRUE(outcomes_.empty());
}

}  // namespace
}  // namespace quenlar
