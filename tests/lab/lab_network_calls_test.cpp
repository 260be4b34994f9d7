// Name resolution, ICMP echo and ARP as the lab answers them for its hosts.
#include <gtest/gtest.h>

#include <optional>

#include "lab_calls_fixture.h"

namespace quenlar {
namespace {

constexpr std::uint32_t kPc1 = 0x7F010002, kPc2 = 0x7F010003, kPc3 = 0x7F010004, kPc4 = 0x7F010005;

TEST(LabNetworkCalls, NamesAndDottedAddressesOfLabHostsAreKnownAndResolve) {
  TLabCallsLab lab;
  struct TCase {
    const char* name;
    std::optional<std::uint32_t> address;
  };
  const TCase cases[] = {
      {"PC1", kPc1},
      {"pc1", kPc1},
      {"\\\\PC1", kPc1},
      {"PC2", kPc2},  // offline: the name is still registered
      {"127.1.0.4", kPc3},
      {"\\\\127.1.0.5", kPc4},
      {"127.1.0.3", kPc2},
      {"127.1.0.9", std::nullopt},   // a loopback address of no host
      {"127.1.0.04", std::nullopt},  // not the host's dotted form
      {"127.1.4", std::nullopt},
      {"PC9", std::nullopt},
      {"", std::nullopt},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(lab.Backends().ResolveHost(c.name), c.address);
    EXPECT_EQ(lab.Backends().KnowsHost(c.name), c.address.has_value());
  }
}

TEST(LabNetworkCalls, OnlyAnOfflineHostsEchoIsAnsweredByTheLab) {
  TLabCallsLab lab;
  const TEchoReply untouched{0x01020304, ip_status::kSuccess, 7, 32};
  TEchoReply reply = untouched;
  ASSERT_TRUE(lab.Backends().AnswerEcho(kPc2, 1, reply));
  EXPECT_EQ(reply.address, 0u);
  EXPECT_EQ(reply.status, ip_status::kReqTimedOut);
  EXPECT_EQ(reply.roundTripMs, 0u);
  EXPECT_EQ(reply.dataSize, 0u);
  // Online hosts and addresses the lab does not know are left to a real echo.
  for (std::uint32_t address : {kPc1, kPc3, 0x7F010009u, 0x7F000001u}) {
    reply = untouched;
    EXPECT_FALSE(lab.Backends().AnswerEcho(address, 1, reply)) << address;
    EXPECT_EQ(reply.address, untouched.address) << address;
    EXPECT_EQ(reply.status, untouched.status) << address;
  }
}

TEST(LabNetworkCalls, ArpKnowsTheMacOfOnlineHostsOnly) {
  TLabCallsLab lab;
  struct TCase {
    std::uint32_t address;
    std::optional<std::uint64_t> mac;
  };
  const TCase cases[] = {
      {kPc1, 0x001A2B3C4D5Eull},
      {kPc2, std::nullopt},  // offline: nothing answers the ARP request
      {kPc4, std::nullopt},  // online without a MAC in its facts
      {0x7F010009, std::nullopt},
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(lab.Backends().HardwareAddress(c.address), c.mac) << c.address;
  }
}

TEST(LabNetworkCalls, WithoutALabNoNameResolves) {
  TScopedEnv noLab(kLabDirVariable, "");
  ResetCurrentLab();
  InstallLabBackends();
  EXPECT_EQ(GetLabBackends()->ResolveHost("PC1"), std::nullopt);
  EXPECT_EQ(GetLabBackends()->HardwareAddress(kPc1), std::nullopt);
  TEchoReply reply;
  EXPECT_FALSE(GetLabBackends()->AnswerEcho(kPc2, 1, reply));
  RemoveLabBackends();
  ResetCurrentLab();
}

}  // namespace
}  // namespace quenlar
