/*
 * Tests SendIcmpEcho. Real echoes to 127.x.x.x addresses return success along with the replying
 * address and the payload size. Concurrent callers each get their own reply, an oversize payload
 * reports packet-too-big, and no socket is left open. A lab route answers for its own hosts
 * without sending anything. Tests that need a real socket are skipped when this user may open
 * neither a ping socket nor a raw ICMP socket.
 */
#include "platform/network/icmp_echo.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "fake_network_backends.h"

namespace quenlar {
namespace {

constexpr std::uint32_t kLoopback = 0x7F000001;  // 127.0.0.1
constexpr std::uint32_t kTimeoutMs = 5000;

// Echoes need a ping socket (allowed by net.ipv4.ping_group_range) or a raw one (root).
bool CanSendEchoes() {
  // Tries the unprivileged ping socket first, then a raw socket.
  for (int type : {SOCK_DGRAM, SOCK_RAW}) {
    int fd = socket(AF_INET, type, IPPROTO_ICMP);
    if (fd >= 0) {
      close(fd);
      return true;
    }
  }
  return false;
}

#define SKIP_WITHOUT_ICMP() \
  if (!CanSendEchoes()) GTEST_SKIP() << "no ICMP socket may be opened by this user"

// Counts the entries in /proc/self/fd. The iterator's own descriptor is listed in every count, so
// two counts compare fairly.
std::size_t OpenDescriptors() {
  return static_cast<std::size_t>(std::distance(
      std::filesystem::directory_iterator("/proc/self/fd"), std::filesystem::directory_iterator()));
}

struct TEchoCase {
  std::uint32_t address;
  std::size_t payloadSize;
};

TEST(IcmpEchoTest, LoopbackAddressesAnswerWithThePayload) {
  SKIP_WITHOUT_ICMP();
  const TEchoCase cases[] = {
      {kLoopback, 32}, {kLoopback, 0}, {0x7F010007, 1}, {0x7F0A0B0C, 1472}, {kLoopback, 65500},
  };
  for (const TEchoCase& c : cases) {
    TEchoReply reply;
    // Set to a value no case expects, so a reply that left it untouched would fail.
    reply.dataSize = 12345;
    ASSERT_EQ(SendIcmpEcho(c.address, std::string(c.payloadSize, 'q'), kTimeoutMs, reply), 0);
    EXPECT_EQ(reply.status, ip_status::kSuccess) << c.address << ' ' << c.payloadSize;
    EXPECT_EQ(reply.address, c.address);
    EXPECT_EQ(reply.dataSize, c.payloadSize);
  }
}

TEST(IcmpEchoTest, ConcurrentEchoesEachGetTheirOwnReply) {
  SKIP_WITHOUT_ICMP();
  // Every thread pings its own address with its own payload size, so a reply that went to the
  // wrong caller shows as a wrong address or size.
  constexpr int kThreads = 16;
  constexpr int kRounds = 8;
  std::vector<std::vector<std::string>> faults(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t, &faults] {
      std::uint32_t address = 0x7F010000 + static_cast<std::uint32_t>(t) + 1;
      std::size_t size = 10 + static_cast<std::size_t>(t) * 7;
      for (int round = 0; round < kRounds; ++round) {
        TEchoReply reply;
        int error = SendIcmpEcho(address, std::string(size, 'x'), kTimeoutMs, reply);
        if (error != 0 || reply.status != ip_status::kSuccess || reply.address != address ||
            reply.dataSize != size) {
          // Each thread writes only its own vector, and the vectors are read only after join, so
          // no lock is needed.
          faults[t].push_back("thread " + std::to_string(t) + " round " + std::to_string(round) +
                              ": error " + std::to_string(error) + " status " +
                              std::to_string(reply.status) + " size " +
                              std::to_string(reply.dataSize));
        }
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (const auto& list : faults) EXPECT_EQ(list, std::vector<std::string>{});
}

TEST(IcmpEchoTest, PayloadBeyondTheLargestPacketIsTooBig) {
  SKIP_WITHOUT_ICMP();
  TEchoReply reply;
  // 70000 bytes cannot fit in a single IPv4 packet of at most 65535 bytes. The call still returns
  // 0 and reports the problem in status.
  ASSERT_EQ(SendIcmpEcho(kLoopback, std::string(70000, 'z'), kTimeoutMs, reply), 0);
  EXPECT_EQ(reply.status, ip_status::kPacketTooBig);
  EXPECT_EQ(reply.dataSize, 0);
}

TEST(IcmpEchoTest, EverySocketIsClosed) {
  SKIP_WITHOUT_ICMP();
  std::size_t before = OpenDescriptors();
  // Sends one normal echo and one oversize echo, so the packet-too-big path must also close its
  // socket.
  for (const std::size_t size : {std::size_t{8}, std::size_t{70000}}) {
    TEchoReply reply;
    ASSERT_EQ(SendIcmpEcho(kLoopback, std::string(size, 'c'), kTimeoutMs, reply), 0);
  }
  EXPECT_EQ(OpenDescriptors(), before);
}

TEST(IcmpEchoTest, TheLabAnswersForItsOfflineHostsWithoutSending) {
  // 127.0.0.1 would answer a real echo, so a time-out shows that nothing was sent.
  TScopedLabRoute lab(
      std::make_shared<TRecordingRoster>(std::map<std::string, std::uint32_t>{{"PC1", kLoopback}}),
      [](TRouteBackends& route) { route.echo = std::make_shared<TTimedOutEcho>(); });
  TEchoReply reply;
  // Set to success beforehand, so only an overwrite by the lab can produce the time-out.
  reply.status = ip_status::kSuccess;
  ASSERT_EQ(SendIcmpEcho(kLoopback, "payload", 100, reply), 0);
  EXPECT_EQ(reply.status, ip_status::kReqTimedOut);
  EXPECT_EQ(reply.dataSize, 0);

  // Addresses the lab does not answer for are really pinged.
  if (!CanSendEchoes()) return;
  ASSERT_EQ(SendIcmpEcho(0x7F000002, "payload", kTimeoutMs, reply), 0);
  EXPECT_EQ(reply.status, ip_status::kSuccess);
  EXPECT_EQ(reply.address, 0x7F000002u);
}

}  // namespace
}  // namespace quenlar
