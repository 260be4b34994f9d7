// Name resolution, ICMP echo and ARP as the lab answers them for its hosts, and what it passes
// on to the network itself.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "lab/lab_network_backends.h"
#include "lab_calls_fixture.h"
#include "platform/network/arp_table.h"
#include "platform/network/icmp_echo.h"
#include "platform/network/name_resolver.h"

namespace quenlar {
namespace {

constexpr std::uint32_t kPc1 = 0x7F010002, kPc2 = 0x7F010003, kPc3 = 0x7F010004, kPc4 = 0x7F010005;

// The network behind the lab: records what reaches it and answers as an empty network.
class TNetworkNames : public TNameResolverBackend {
 public:
  TResolveResult Resolve(const std::string& name) override {
    Asked.push_back(name);
    return TResolveResult{};
  }
  std::vector<std::string> Asked;
};

class TNetworkEcho : public TIcmpEchoBackend {
 public:
  int Echo(std::uint32_t address, std::string_view, std::uint32_t, TEchoReply&) override {
    Asked.push_back(address);
    return 0;
  }
  std::vector<std::uint32_t> Asked;
};

class TNetworkArp : public TArpBackend {
 public:
  std::optional<std::uint64_t> HardwareAddress(std::uint32_t address) override {
    Asked.push_back(address);
    return std::nullopt;
  }
  std::vector<std::uint32_t> Asked;
};

TEST(LabNetworkCalls, NamesAndDottedAddressesOfLabHostsAreKnownAndResolve) {
  TLabCallsLab lab;
  auto network = std::make_shared<TNetworkNames>();
  auto names = LabNameBackend(lab.Network(), network);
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
    network->Asked.clear();
    TResolveResult result = names->Resolve(c.name);
    EXPECT_EQ(lab.Network()->KnowsHost(c.name), c.address.has_value());
    if (c.address) {
      EXPECT_EQ(result.error, resolve_error::kSuccess);
      EXPECT_EQ(result.addresses, std::vector<std::uint32_t>{*c.address});
      EXPECT_TRUE(network->Asked.empty());
    } else {
      // What the lab does not know is the network's to answer.
      EXPECT_EQ(result.error, resolve_error::kHostNotFound);
      EXPECT_EQ(network->Asked, std::vector<std::string>{c.name});
    }
  }
}

TEST(LabNetworkCalls, OnlyAnOfflineHostsEchoIsAnsweredByTheLab) {
  TLabCallsLab lab;
  auto network = std::make_shared<TNetworkEcho>();
  auto echo = LabEchoBackend(lab.Network(), network);
  const TEchoReply untouched{0x01020304, ip_status::kSuccess, 7, 32};
  TEchoReply reply = untouched;
  ASSERT_EQ(echo->Echo(kPc2, "payload", 1, reply), 0);
  EXPECT_EQ(reply.address, 0u);
  EXPECT_EQ(reply.status, ip_status::kReqTimedOut);
  EXPECT_EQ(reply.roundTripMs, 0u);
  EXPECT_EQ(reply.dataSize, 0u);
  EXPECT_TRUE(network->Asked.empty());  // nothing was sent
  // Online hosts and addresses the lab does not know are left to a real echo.
  const std::vector<std::uint32_t> passed{kPc1, kPc3, 0x7F010009u, 0x7F000001u};
  for (std::uint32_t address : passed) {
    reply = untouched;
    EXPECT_EQ(echo->Echo(address, "payload", 1, reply), 0) << address;
    EXPECT_EQ(reply.status, untouched.status) << address;
  }
  EXPECT_EQ(network->Asked, passed);
}

TEST(LabNetworkCalls, ArpKnowsTheMacOfOnlineHostsOnly) {
  TLabCallsLab lab;
  auto network = std::make_shared<TNetworkArp>();
  auto arp = LabArpBackend(lab.Network(), network);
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
    EXPECT_EQ(arp->HardwareAddress(c.address), c.mac) << c.address;
  }
  EXPECT_EQ(network->Asked, (std::vector<std::uint32_t>{kPc2, kPc4, 0x7F010009}));
}

TEST(LabNetworkCalls, TheRoutedCallsReachTheLabBackends) {
  TLabCallsLab lab;
  EXPECT_EQ(ResolveHostName("\\\\pc3").addresses, std::vector<std::uint32_t>{kPc3});
  EXPECT_EQ(LookupHardwareAddress(kPc1), 0x001A2B3C4D5Eull);
  TEchoReply reply;
  ASSERT_EQ(SendIcmpEcho(kPc2, "payload", 1, reply), 0);
  EXPECT_EQ(reply.status, ip_status::kReqTimedOut);
}

TEST(LabNetworkCalls, AnEmptyFolderIsALabWithoutHosts) {
  TLabNetwork empty{std::filesystem::path()};
  EXPECT_TRUE(empty.Lab()->Hosts().empty());
  EXPECT_FALSE(empty.KnowsHost("PC1"));
  EXPECT_FALSE(empty.KnowsAddress(kPc2));
}

}  // namespace
}  // namespace quenlar
