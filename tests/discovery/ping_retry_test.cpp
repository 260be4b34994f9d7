// The attempt logic of the reachability tests, on a scripted echo: how many echoes are sent,
// with which payload and time-out, and which status and time are reported.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "discovery/ping_host.h"
#include "discovery/ping_pool_echo.h"
#include "discovery/send_echo.h"
#include "lab_route_doubles.h"
#include "log_recorder.h"
#include "scripted_echo.h"

namespace quenlar {
namespace {

constexpr std::uint32_t kTarget = 0x7F090001;  // 127.9.0.1, answered by the script
// The text form of kTarget, as the functions under test take it; every echo the script records
// must carry kTarget as its address.
constexpr const char* kTargetText = "127.9.0.1";
constexpr std::uint32_t kRouter = 0x0A000001;  // 10.0.0.1
constexpr int kNoEndpoint = 13;                // EACCES

// The script answers for kTarget; nothing is really sent.
class TScriptedTarget {
 public:
  // echo_ is declared first, so it exists before route_'s lambda copies it onto the lab route. The
  // fake roster has no names and only kTarget as an address, so only echoes to that address reach
  // the script. route_ is destroyed first, which leaves the route before the script goes.
  explicit TScriptedTarget(std::deque<TScriptedAnswer> script)
      : echo_(std::make_shared<TScriptedEcho>(std::move(script))),
        route_(FakeRoster({}, {kTarget}), [this](TRouteBackends& r) { r.echo = echo_; }) {}
  // Returns a copy of every echo the script received, in order, taken under the script's lock so
  // it is consistent with concurrent echoes.
  std::vector<TEchoCall> Calls() { return echo_->Calls(); }

 private:
  std::shared_ptr<TScriptedEcho> echo_;
  TScopedLabRoute route_;
};

TEST(StatusNameTest, NamesEveryCodeOfTheTable) {
  // Besides every named code, the table tries 1, the values just outside 11001 to 11018, a value
  // far above that range and the largest 32-bit value; each of these must map to UNKNOWN_ERROR.
  const std::vector<std::pair<std::uint32_t, std::string>> table = {
      {0, "SUCCESS"},
      {11001, "BUF_TOO_SMALL"},
      {11002, "DEST_NET_UNREACHABLE"},
      {11003, "DEST_HOST_UNREACHABLE"},
      {11004, "DEST_PROT_UNREACHABLE"},
      {11005, "DEST_PORT_UNREACHABLE"},
      {11006, "NO_RESOURCES"},
      {11007, "BAD_OPTION"},
      {11008, "HW_ERROR"},
      {11009, "PACKET_TOO_BIG"},
      {11010, "REQ_TIMED_OUT"},
      {11011, "BAD_REQ"},
      {11012, "BAD_ROUTE"},
      {11013, "TTL_EXPIRED_TRANSIT"},
      {11014, "TTL_EXPIRED_REASSEM"},
      {11015, "PARAM_PROBLEM"},
      {11016, "SOURCE_QUENCH"},
      {11017, "OPTION_TOO_BIG"},
      {11018, "BAD_DESTINATION"},
      {1, "UNKNOWN_ERROR"},
      {11000, "UNKNOWN_ERROR"},
      {11019, "UNKNOWN_ERROR"},
      {11050, "UNKNOWN_ERROR"},
      {0xFFFFFFFF, "UNKNOWN_ERROR"},
  };
  for (const auto& [code, name] : table) EXPECT_EQ(StatusName(code), name) << code;
}

// retries counts echoes after the first, so at most retries + 1 echoes are sent: 1 gives two, 0
// gives one, 3 gives four, and -1 sends none and leaves status empty.
struct TRetryCase {
  const char* what;
  std::deque<TScriptedAnswer> script;
  int retries;
  bool success;
  std::string status;
  std::uint32_t roundTripMs;
  std::size_t echoes;
};

TEST(PingWithRetryTest, RetriesUntilAnEchoSucceeds) {
  const std::uint32_t timedOut = ip_status::kReqTimedOut;
  // Status and time come from the last echo sent. In "last error counts" the second failure
  // (11004, 6 ms) wins. "none answers" never uses its third entry. A failed endpoint stops at once
  // with the creation message but keeps the 8 ms of an earlier time-out.
  const std::vector<TRetryCase> cases = {
      {"first answers", {{0, 5}}, 1, true, "SUCCESS", 5, 1},
      {"second answers", {{timedOut, 0}, {0, 7}}, 1, true, "SUCCESS", 7, 2},
      {"none answers", {{timedOut, 0}, {timedOut, 0}, {0, 9}}, 1, false, "REQ_TIMED_OUT", 0, 2},
      {"last error counts", {{11003, 4}, {11004, 6}}, 1, false, "DEST_PROT_UNREACHABLE", 6, 2},
      {"no retry", {{timedOut, 0}, {0, 3}}, 0, false, "REQ_TIMED_OUT", 0, 1},
      {"three retries", {{timedOut}, {timedOut}, {timedOut}, {0, 2}}, 3, true, "SUCCESS", 2, 4},
      {"no attempt", {{0, 1}}, -1, false, "", 0, 0},
      {"no endpoint",
       {{0, 0, 0, 0, kNoEndpoint}, {0, 1}},
       1,
       false,
       "Function call IcmpCreateFile failed.",
       0,
       1},
      {"no endpoint after a time-out",
       {{timedOut, 8}, {0, 0, 0, 0, kNoEndpoint}},
       1,
       false,
       "Function call IcmpCreateFile failed.",
       8,
       2},
  };
  for (const TRetryCase& c : cases) {
    SCOPED_TRACE(c.what);
    TScriptedTarget target(c.script);
    // Each attempt must carry the same address, payload and 250 ms time-out, whatever its place in
    // the retries.
    TPingOutcome outcome = PingWithRetry(kTargetText, 250, c.retries, "pay");
    EXPECT_EQ(outcome.success, c.success);
    EXPECT_EQ(outcome.status, c.status);
    EXPECT_EQ(outcome.roundTripMs, c.roundTripMs);
    std::vector<TEchoCall> calls = target.Calls();
    EXPECT_EQ(calls.size(), c.echoes);
    for (const TEchoCall& call : calls) {
      EXPECT_EQ(call.address, kTarget);
      EXPECT_EQ(call.payload, "pay");
      EXPECT_EQ(call.timeoutMs, 250u);
    }
  }
}

TEST(PingHostTest, SendsAtMostTwoFixedEchoesAndLogsTheOutcome) {
  struct TCase {
    std::deque<TScriptedAnswer> script;
    TPingResults results;
    std::string logged;
    std::size_t echoes;
  };
  // PingHost sends a fixed 16-byte payload with an 800 ms time-out and stops after two echoes,
  // even when the script's third echo would succeed. The time reported is the last echo's (4 ms),
  // and Pinged is true whether or not an echo succeeded.
  const std::vector<TCase> cases = {
      {{{ip_status::kReqTimedOut, 0}, {0, 12}},
       {true, kTargetText, 12, "SUCCESS", true},
       "SUCCESS(12ms)",
       2},
      {{{11004, 3}, {11004, 4}, {0, 1}},
       {true, kTargetText, 4, "DEST_PROT_UNREACHABLE", false},
       "PingHost : FAIL(DEST_PROT_UNREACHABLE)",
       2},
  };
  for (const TCase& c : cases) {
    TScriptedTarget target(c.script);
    TLogRecorder recorder;
    TPingResults results = PingHost(kTargetText, recorder.Log());
    EXPECT_EQ(results.Pinged, c.results.Pinged);
    EXPECT_EQ(results.Host, c.results.Host);
    EXPECT_EQ(results.TimeMS, c.results.TimeMS);
    EXPECT_EQ(results.Status, c.results.Status);
    EXPECT_EQ(results.Success, c.results.Success);
    // Each call logs exactly one level-7 line: the time in milliseconds on success, or the status
    // after a PingHost prefix on failure.
    EXPECT_EQ(recorder.Lines(),
              (std::vector<TLoggedLine>{{c.logged, 7, "TNetInfoThread.PingHost", kTargetText}}));
    std::vector<TEchoCall> calls = target.Calls();
    ASSERT_EQ(calls.size(), c.echoes);
    for (const TEchoCall& call : calls) {
      EXPECT_EQ(call.payload, "0123456701234567");
      EXPECT_EQ(call.timeoutMs, 800u);
    }
  }
}

TEST(PingPoolEchoTest, OneEchoFillsTheReply) {
  struct TCase {
    const char* what;
    TScriptedAnswer answer;
    TICMPReply expected;
  };
  // One 8-byte payload is sent with the caller's time-out. IP is the replying address, which may
  // be a router's, or N/A when nothing replied. A failed endpoint puts Error: before the status
  // and reports RequestSize 0, since nothing was sent.
  const std::vector<TCase> cases = {
      {"answer", {0, 17, kTarget, 8}, {true, kTargetText, "127.9.0.1", "SUCCESS", 1500, 17, 8, 8}},
      {"router refuses",
       {11004, 2, kRouter, 0},
       {false, kTargetText, "10.0.0.1", "DEST_PROT_UNREACHABLE", 1500, 2, 8, 0}},
      {"time-out",
       {ip_status::kReqTimedOut, 0, 0, 0},
       {false, kTargetText, "N/A", "REQ_TIMED_OUT", 1500, 0, 8, 0}},
      {"no endpoint",
       {0, 0, 0, 0, kNoEndpoint},
       {false, kTargetText, "N/A", "Error: Function call IcmpCreateFile failed.", 1500, 0, 0, 0}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    // A second scripted answer would show a retry.
    TScriptedTarget target({c.answer, {0, 1, kTarget, 8}});
    TICMPReply reply = PingPoolEcho(kTargetText, 1500);
    EXPECT_EQ(reply.Success, c.expected.Success);
    EXPECT_EQ(reply.Host, c.expected.Host);
    EXPECT_EQ(reply.IP, c.expected.IP);
    EXPECT_EQ(reply.Status, c.expected.Status);
    EXPECT_EQ(reply.TimeoutMS, c.expected.TimeoutMS);
    EXPECT_EQ(reply.RoundTripMS, c.expected.RoundTripMS);
    EXPECT_EQ(reply.RequestSize, c.expected.RequestSize);
    EXPECT_EQ(reply.ReplyDataSize, c.expected.ReplyDataSize);
    std::vector<TEchoCall> calls = target.Calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].payload, "ABCDEFGH");
    EXPECT_EQ(calls[0].timeoutMs, 1500u);
  }
}

TEST(SendEchoTest, RaisesWhenNoEchoCanBeSent) {
  // The script's only entry fails endpoint creation, so the one echo that reaches the backend
  // raises.
  TScriptedTarget target({{0, 0, 0, 0, kNoEndpoint}});
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"255.255.255.255", "Function call inet_addr failed.  The IP address is probably invalid."},
      {kTargetText, "Function call IcmpCreateFile failed."},
  };
  for (const auto& [host, message] : cases) {
    TEchoReply reply;
    try {
      SendEcho(host, "x", reply, 100);
      ADD_FAILURE() << host << " did not raise";
    } catch (const EPingError& error) {
      EXPECT_EQ(error.Message(), message);
    }
  }
  // The refused broadcast address never reached the echo facility.
  EXPECT_EQ(target.Calls().size(), 1u);
}

}  // namespace
}  // namespace quenlar
