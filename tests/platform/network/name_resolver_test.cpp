/*
 * Checks ResolveHostName with the name lookup variable selecting the lab route, whose names come
 * from test doubles, and against the system resolver. Within the lab, a name is stripped of
 * surrounding blanks and leading backslashes and compared without regard to case. It is then
 * answered from dotted four-part numbers, localhost, this computer's name or the lab roster;
 * anything else is not found. Further tests check which names reach the roster, removal of the
 * lab, concurrent calls, and the mapping of getaddrinfo failures to resolve_error codes.
 */
#include "platform/network/name_resolver.h"

#include <gtest/gtest.h>
#include <netdb.h>

#include <string>
#include <thread>
#include <vector>

#include "fake_network_backends.h"
#include "platform/network/system_resolver.h"
#include "platform/system/computer_name.h"
#include "scoped_env.h"
#include "util/string_utils.h"

namespace quenlar {
namespace {

using TAddresses = std::vector<std::uint32_t>;

constexpr std::uint32_t kLoopback = 0x7F000001;
constexpr std::uint32_t kLabAddress = 0x0A000005;

class NameResolverTest : public testing::Test {
 protected:
  // Members initialise in declaration order, so the variable already selects the lab when lab_ and
  // route_ are built.
  TScopedEnv lookup_{kNameLookupVariable, "LAB"};
  // The double takes the lab route's name resolution, and nothing else.
  std::shared_ptr<TRecordingRoster> lab_ = std::make_shared<TRecordingRoster>(
      std::map<std::string, std::uint32_t>{{"PC01", kLabAddress}});
  TScopedLabRoute route_{lab_, [](TRouteBackends& route) {
                           route.names = std::make_shared<TFakeNames>(
                               std::map<std::string, std::uint32_t>{{"PC01", kLabAddress}});
                         }};
};

struct TResolveCase {
  std::string name;
  int error;
  TAddresses addresses;
};

TEST_F(NameResolverTest, ResolvesAddressesLabHostsAndThisComputerInside) {
  auto local = GetLocalComputerName();
  ASSERT_TRUE(local.has_value());
  // The last case is nine bytes with an embedded NUL. It must not resolve as PC01, so the whole
  // string is compared, not its C-string prefix.
  const TResolveCase cases[] = {
      {"", resolve_error::kHostNotFound, {}},
      {" \\\\ ", resolve_error::kHostNotFound, {}},
      {"127.1.0.7", resolve_error::kSuccess, {0x7F010007}},
      {" \\\\10.20.30.40 ", resolve_error::kSuccess, {0x0A141E28}},
      {"010.0.0.1", resolve_error::kSuccess, {0x08000001}},  // octal, as the classic parser
      {"PC01", resolve_error::kSuccess, {kLabAddress}},
      {"\\\\pc01", resolve_error::kSuccess, {kLabAddress}},
      {"localhost", resolve_error::kSuccess, {kLoopback}},
      {"LocalHost", resolve_error::kSuccess, {kLoopback}},
      {UpperCase(*local), resolve_error::kSuccess, {kLoopback}},
      {"\\\\" + LowerCase(*local), resolve_error::kSuccess, {kLoopback}},
      // Inside the machine nothing else resolves: neither short numeric forms nor names.
      {"127.1", resolve_error::kHostNotFound, {}},
      {"1.2.3.256", resolve_error::kHostNotFound, {}},
      {"no-such-host-4711", resolve_error::kHostNotFound, {}},
      {"no-such-host-4711.example.com", resolve_error::kHostNotFound, {}},
      {std::string("PC01\0evil", 9), resolve_error::kHostNotFound, {}},
  };
  for (const TResolveCase& c : cases) {
    TResolveResult result = ResolveHostName(c.name);
    EXPECT_EQ(result.error, c.error) << c.name;
    EXPECT_EQ(result.addresses, c.addresses) << c.name;
  }
}

TEST_F(NameResolverTest, AsksTheLabWithTheBareNameButNotForAddresses) {
  ResolveHostName("10.0.0.1");
  // Dotted numbers are answered without asking the roster.
  EXPECT_TRUE(lab_->Queries().empty());
  ResolveHostName("  \\\\PC01");
  ResolveHostName("unknown-host");
  // The roster sees the name without blanks or backslashes and with its case kept, and unknown
  // names are asked too.
  EXPECT_EQ(lab_->Queries(), (std::vector<std::string>{"PC01", "unknown-host"}));
}

TEST_F(NameResolverTest, LabHostsAreUnknownOnceTheLabIsGone) {
  // Clearing labHosts and pointing lab at the other route's backends leaves numeric text
  // resolvable but makes PC01 unknown.
  TScopedBackends noLab([](TBackendTable& table) {
    table.labHosts = nullptr;
    table.lab = table.other;
  });
  EXPECT_EQ(ResolveHostName("PC01").error, resolve_error::kHostNotFound);
  EXPECT_EQ(ResolveHostName("127.0.0.1").addresses, TAddresses{kLoopback});
}

TEST_F(NameResolverTest, WorkersResolveConcurrently) {
  std::vector<std::thread> workers;
  // Each worker counts into its own slot, so no two threads write the same int. The vector is read
  // only after every join.
  std::vector<int> failures(8, 0);
  for (std::size_t i = 0; i < failures.size(); ++i) {
    workers.emplace_back([&failures, i] {
      for (int round = 0; round < 200; ++round) {
        if (ResolveHostName("pc01").addresses != TAddresses{kLabAddress}) ++failures[i];
        // For round r the text is 127.0.0.r and the address is 0x7F000000 + r, since kLoopback - 1
        // is 0x7F000000; r stays below 200, inside one byte.
        if (ResolveHostName("127.0.0." + std::to_string(round)).addresses !=
            TAddresses{kLoopback - 1 + static_cast<std::uint32_t>(round)}) {
          ++failures[i];
        }
        if (ResolveHostName("no-such-host").error != resolve_error::kHostNotFound) ++failures[i];
      }
    });
  }
  for (std::thread& worker : workers) worker.join();
  EXPECT_EQ(failures, std::vector<int>(failures.size(), 0));
}

TEST(SystemResolverTest, NumericFormsReachTheSystemResolverOnlyOutsideTheLab) {
  // The C library reads numeric text itself, so these never leave the machine.
  {
    TScopedEnv lookup(kNameLookupVariable, "system");
    EXPECT_EQ(ResolveHostName("127.1").addresses, TAddresses{kLoopback});
    EXPECT_EQ(ResolveHostName("0x7f.0.0.2").addresses, TAddresses{kLoopback + 1});
    EXPECT_EQ(ResolveHostName("127.1").error, resolve_error::kSuccess);
  }
  TScopedEnv lookup(kNameLookupVariable, "lab");
  // The same text under the lab route is not found, as in the fixture's cases.
  EXPECT_EQ(ResolveHostName("127.1").error, resolve_error::kHostNotFound);
}

TEST(SystemResolverTest, LookupFailuresUseWinsockCodes) {
  // Failures meaning there is no such name give host not found, EAI_AGAIN gives try again, and the
  // other listed codes give no recovery.
  const std::pair<int, int> cases[] = {
      {EAI_NONAME, resolve_error::kHostNotFound},     {EAI_NODATA, resolve_error::kHostNotFound},
      {EAI_ADDRFAMILY, resolve_error::kHostNotFound}, {EAI_AGAIN, resolve_error::kTryAgain},
      {EAI_FAIL, resolve_error::kNoRecovery},         {EAI_MEMORY, resolve_error::kNoRecovery},
      {EAI_SYSTEM, resolve_error::kNoRecovery},
  };
  for (const auto& [gai, winsock] : cases) {
    EXPECT_EQ(ResolveErrorOfLookupFailure(gai), winsock) << gai;
  }
}

}  // namespace
}  // namespace quenlar
