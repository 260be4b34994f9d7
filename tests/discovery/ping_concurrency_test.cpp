// Many workers ping at once, as the pools do; each must get the reply to its own echo.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "discovery/ping_host.h"
#include "discovery/ping_pool_echo.h"

namespace quenlar {
namespace {

TEST(PingConcurrencyTest, ConcurrentCallersEachGetTheirOwnReply) {
  // As many callers as a pool has workers, and enough echoes that replies to other callers
  // arrive in bursts while a caller waits for a core.
  constexpr int kThreads = 40;
  constexpr int kRounds = 25;
  // Each thread pings its own loopback address, so a reply handed to the wrong caller shows as
  // a wrong replying address.
  std::vector<std::vector<std::string>> faults(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t, &faults] {
      const std::string address = "127.0.2." + std::to_string(t + 1);
      for (int round = 0; round < kRounds; ++round) {
        TICMPReply reply = PingPoolEcho(address, 5000);
        if (!reply.Success || reply.IP != address || reply.Host != address ||
            reply.ReplyDataSize != 8) {
          faults[t].push_back("pool round " + std::to_string(round) + ": " + reply.IP + " " +
                              reply.Status);
        }
        if (round % 5 != 0) continue;
        TPingResults results = PingHost(address, nullptr);
        if (!results.Success || results.Host != address || results.Status != "SUCCESS") {
          faults[t].push_back("host round " + std::to_string(round) + ": " + results.Status);
        }
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(faults[t], std::vector<std::string>{}) << t;
}

}  // namespace
}  // namespace quenlar
