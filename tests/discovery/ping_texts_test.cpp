// The records and log lines of both reachability tests for the three kinds of target: a
// computer that answers real echoes on the loopback, an offline lab host and a name that does
// not resolve.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "../lab/lab_fixture.h"
#include "../lab/scoped_lab.h"
#include "discovery/ping_host.h"
#include "discovery/ping_pool_echo.h"
#include "log_recorder.h"
#include "scoped_context.h"
#include "util/clock_for_tests.h"

namespace quenlar {
namespace {

using std::chrono::milliseconds;

constexpr std::uint32_t kPoolTimeoutMs = 3000;

// A pool echo that got no answer: nothing came back, whatever was sent.
void ExpectUnansweredReply(const TICMPReply& reply, const std::string& host,
                           const std::string& status, std::uint32_t requestSize) {
  EXPECT_FALSE(reply.Success);
  EXPECT_EQ(reply.Host, host);
  EXPECT_EQ(reply.IP, "N/A");
  EXPECT_EQ(reply.Status, status);
  EXPECT_EQ(reply.TimeoutMS, kPoolTimeoutMs);
  EXPECT_EQ(reply.RoundTripMS, 0u);
  EXPECT_EQ(reply.RequestSize, requestSize);
  EXPECT_EQ(reply.ReplyDataSize, 0u);
}

// The fixture lab: PC1 (127.1.0.2) is online, PC2 (127.1.0.3) offline. Lookups stay inside
// the machine, so an unknown name never reaches a name server.
class PingTextsTest : public ::testing::Test {
 protected:
  TScopedSettings inside_{[](TProcessSettings& s) { s.nameLookup = TNameLookup::Inside; }};
  TLabFixture fixture_;
  TScopedLab lab_{fixture_.Dir()};
  TLogRecorder recorder_;
};

TEST_F(PingTextsTest, AnsweringComputersSucceed) {
  // A plain loopback address and a lab host that is online both answer real echoes.
  const std::vector<std::pair<std::string, std::string>> targets = {{"127.0.0.7", "127.0.0.7"},
                                                                    {"PC1", "127.1.0.2"}};
  for (const auto& [host, address] : targets) {
    SCOPED_TRACE(host);
    TPingResults results = PingHost(host, recorder_.Log());
    EXPECT_TRUE(results.Pinged);
    EXPECT_EQ(results.Host, host);
    EXPECT_EQ(results.Status, "SUCCESS");
    EXPECT_TRUE(results.Success);

    TICMPReply reply = PingPoolEcho(host, kPoolTimeoutMs);
    EXPECT_TRUE(reply.Success);
    EXPECT_EQ(reply.Host, host);
    EXPECT_EQ(reply.IP, address);
    EXPECT_EQ(reply.Status, "SUCCESS");
    EXPECT_EQ(reply.TimeoutMS, kPoolTimeoutMs);
    EXPECT_EQ(reply.RequestSize, 8u);
    EXPECT_EQ(reply.ReplyDataSize, 8u);

    // The success line carries the round-trip time of the record.
    std::vector<TLoggedLine> lines = recorder_.Lines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), (TLoggedLine{"SUCCESS(" + std::to_string(results.TimeMS) + "ms)", 7,
                                         "TNetInfoThread.PingHost", host}));
  }
}

TEST_F(PingTextsTest, OfflineLabHostTimesOut) {
  TTestClockScope clock;
  TPingResults results = PingHost("PC2", recorder_.Log());
  EXPECT_TRUE(results.Pinged);
  EXPECT_EQ(results.Host, "PC2");
  EXPECT_EQ(results.TimeMS, 0u);
  EXPECT_EQ(results.Status, "REQ_TIMED_OUT");
  EXPECT_FALSE(results.Success);
  EXPECT_EQ(recorder_.Lines(), (std::vector<TLoggedLine>{{"PingHost : FAIL(REQ_TIMED_OUT)", 7,
                                                          "TNetInfoThread.PingHost", "PC2"}}));
  // Two echoes of the fixed 800 ms each, in the virtual time of the lab's wait.
  EXPECT_EQ(clock.Elapsed(), milliseconds(1600));

  ExpectUnansweredReply(PingPoolEcho("PC2", kPoolTimeoutMs), "PC2", "REQ_TIMED_OUT", 8);
  // One echo with the configured time-out, no retry.
  EXPECT_EQ(clock.Elapsed(), milliseconds(1600 + kPoolTimeoutMs));
}

TEST_F(PingTextsTest, UnresolvableNameIsNotPinged) {
  TTestClockScope clock;
  TPingResults results = PingHost("NOSUCHPC", recorder_.Log());
  EXPECT_TRUE(results.Pinged);
  EXPECT_EQ(results.Host, "NOSUCHPC");
  EXPECT_EQ(results.TimeMS, 0u);
  EXPECT_EQ(results.Status, "IP Address could not be resolved");
  EXPECT_FALSE(results.Success);
  EXPECT_EQ(recorder_.Lines(),
            (std::vector<TLoggedLine>{{"PingHost : FAIL(IP Address could not be resolved)", 7,
                                       "TNetInfoThread.PingHost", "NOSUCHPC"}}));

  ExpectUnansweredReply(PingPoolEcho("NOSUCHPC", kPoolTimeoutMs), "NOSUCHPC",
                        "Error: IP Address could not be resolved", 0);
  // Nothing waited for an echo.
  EXPECT_EQ(clock.Elapsed(), milliseconds(0));
}

}  // namespace
}  // namespace quenlar
