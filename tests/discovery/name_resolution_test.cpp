// Name resolution for the workers and their resolve-and-check step, against a small lab and
// resolver doubles on the lab route.
#include "discovery/name_resolution.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "../lab/lab_fixture.h"
#include "../lab/scoped_lab.h"
#include "discovery/ip_ranges.h"
#include "lab_route_doubles.h"
#include "platform/network/name_resolver_backend.h"
#include "scoped_context.h"

namespace quenlar {
namespace {

// A resolver that gives every name the same answer.
class TFixedNames final : public TNameResolverBackend {
 public:
  explicit TFixedNames(TResolveResult result) : result_(std::move(result)) {}
  // Ignores the name, so every host on the route gets the one stored result, with its status code
  // and its list of addresses; the tests use this to script several addresses or a socket failure.
  TResolveResult Resolve(const std::string&) override { return result_; }

 private:
  const TResolveResult result_;
};

// A lab that raises on every question, as a faulty lab does.
class TFaultyRoster final : public THostRoster {
 public:
  // Both questions throw, so any lookup that asks the lab roster raises; the last test shows
  // ResolveName and the check reporting Not Resolved instead of letting the exception escape.
  bool KnowsHost(const std::string&) override { throw std::runtime_error("lab is broken"); }
  bool KnowsAddress(std::uint32_t) override { throw std::runtime_error("lab is broken"); }
};

// One recorded log call, kept as message and level only; the defaulted equality lets whole vectors
// of lines be compared in one EXPECT_EQ.
struct TLogLine {
  std::string message;
  int level;
  bool operator==(const TLogLine& other) const = default;
};

// gtest finds this overload, so a mismatch prints as (message, level) rather than as raw bytes.
void PrintTo(const TLogLine& line, std::ostream* out) {
  *out << "(" << line.message << ", " << line.level << ")";
}

class NameResolutionTest : public ::testing::Test {
 protected:
  // Records the lines of one host, failing on any other procedure or computer name.
  TLogEvent Recorder(const std::string& host) {
    // Captures this and a copy of host, so the callback must not outlive the fixture whose lines_
    // it fills; each call checks the procedure and computer names before it appends the line.
    return [this, host](const std::string& msg, int level, const std::string& proc,
                        const std::string& computer) {
      EXPECT_EQ(proc, "TNetInfoThread.ResolveAndCheckIPAddress");
      EXPECT_EQ(computer, host);
      lines_.push_back(TLogLine{msg, level});
    };
  }

  // Lookups stay inside the machine, so unknown names such as NOSUCHPC fail without reaching a
  // name server.
  TScopedSettings inside_{[](TProcessSettings& s) { s.nameLookup = TNameLookup::Inside; }};
  TLabFixture lab_;
  // Must be declared after lab_, because members are built in declaration order and this one reads
  // lab_.Dir(); they are destroyed in reverse, so the lab is left before its directory goes.
  TScopedLab scopedLab_{lab_.Dir()};
  std::vector<TLogLine> lines_;
};

TEST_F(NameResolutionTest, ResolvesLabNamesAndReportsUnknownOnes) {
  struct TCase {
    std::string host;
    bool success;
    std::string address;
    std::string error;
  };
  // A leading double backslash is dropped before lookup, a dotted address comes back unchanged,
  // and the empty name fails with the same text as an unknown one.
  const TCase cases[] = {
      {"PC1", true, "127.1.0.2", ""},
      {"\\\\pc1", true, "127.1.0.2", ""},
      {"PC2", true, "127.1.0.3", ""},  // offline hosts still resolve
      {"10.20.30.40", true, "10.20.30.40", ""},
      {"NOSUCHPC", false, "", "IP Address could not be resolved"},
      {"", false, "", "IP Address could not be resolved"},
  };
  for (const TCase& c : cases) {
    TNameResolution resolution = ResolveName(c.host);
    EXPECT_EQ(resolution.success, c.success) << c.host;
    EXPECT_EQ(resolution.address, c.address) << c.host;
    EXPECT_EQ(resolution.error, c.error) << c.host;
  }
}

TEST_F(NameResolutionTest, NamesTheSocketFailures) {
  struct TCase {
    int code;
    bool raised;
    std::string text;
  };
  // The raised flag changes the mapping: without it, host-not-found and no-data both read as
  // unresolved; with it, host-not-found and even success read Not Resolved, and only the socket
  // names such as WSAENetDown survive.
  const TCase cases[] = {
      {socket_error::kInProgress, false, "WSAEInProgress"},
      {resolve_error::kNetDown, false, "WSAENetDown"},
      {socket_error::kNotInitialised, false, "WSANotInitialised"},
      {resolve_error::kHostNotFound, false, "IP Address could not be resolved"},
      {resolve_error::kNoData, false, "IP Address could not be resolved"},
      {resolve_error::kNetDown, true, "WSAENetDown"},
      {resolve_error::kHostNotFound, true, "Not Resolved"},
      {resolve_error::kSuccess, true, "Not Resolved"},
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(ResolveErrorText(c.code, c.raised), c.text) << c.code << " " << c.raised;
  }
}

TEST_F(NameResolutionTest, TakesTheFirstOfSeveralAddresses) {
  // The fake roster lists MULTI, and its lookups go to TFixedNames, which answers with two
  // addresses; the route is left when route goes out of scope.
  TScopedLabRoute route(FakeRoster({"MULTI"}), [](TRouteBackends& backends) {
    backends.names = std::make_shared<TFixedNames>(
        TResolveResult{resolve_error::kSuccess, {0x7F010009, 0x0A000001}});
  });
  TNameResolution resolution = ResolveName("MULTI");
  EXPECT_TRUE(resolution.success);
  EXPECT_EQ(resolution.address, "127.1.0.9");

  // The filter is asked about the first address only.
  std::vector<std::string> asked;
  // The filter records every address it is asked about and allows each one, so the list of asked
  // addresses shows what reached the filter.
  TAddressCheck check = ResolveAndCheckIPAddress(
      "MULTI",
      [&](const std::string& address) {
        asked.push_back(address);
        return true;
      },
      Recorder("MULTI"));
  EXPECT_TRUE(check.allowed);
  EXPECT_EQ(asked, std::vector<std::string>{"127.1.0.9"});
}

TEST_F(NameResolutionTest, ChecksTheResolvedAddressAgainstTheRanges) {
  TZIPRanges ranges;
  ranges.Add("127.1.0.0-127.1.0.2");
  auto filter = [&ranges](const std::string& address) { return ranges.IsInRange(address); };
  struct TCase {
    std::string host;
    bool include;
    bool allowed;
    std::string address;
    std::vector<TLogLine> lines;
  };
  // A resolved host always logs its address at level 7, and a rejection adds a second level-7
  // line; an unknown name logs one level-6 line, never reaches the filter and leaves the address
  // empty.
  const TCase cases[] = {
      {"PC1", true, true, "127.1.0.2", {{"IP Address Resolved [127.1.0.2]", 7}}},
      {"PC2",
       true,
       false,
       "127.1.0.3",
       {{"IP Address Resolved [127.1.0.3]", 7}, {"127.1.0.3 is in an excluded range.", 7}}},
      {"PC1",
       false,
       false,
       "127.1.0.2",
       {{"IP Address Resolved [127.1.0.2]", 7}, {"127.1.0.2 is in an excluded range.", 7}}},
      {"PC2", false, true, "127.1.0.3", {{"IP Address Resolved [127.1.0.3]", 7}}},
      {"NOSUCHPC", true, false, "", {{"IP Address could not be resolved", 6}}},
  };
  for (const TCase& c : cases) {
    ranges.SetInclude(c.include);
    // lines_ is shared by all rows, so it is emptied before each call.
    lines_.clear();
    TAddressCheck check = ResolveAndCheckIPAddress(c.host, filter, Recorder(c.host));
    EXPECT_EQ(check.allowed, c.allowed) << c.host << " " << c.include;
    EXPECT_EQ(check.address, c.address) << c.host << " " << c.include;
    EXPECT_EQ(lines_, c.lines) << c.host << " " << c.include;
  }
}

TEST_F(NameResolutionTest, WithoutAFilterEveryResolvedAddressIsAllowed) {
  // With a null filter, any address that resolves is allowed, and the resolved line is still
  // logged.
  TAddressCheck check = ResolveAndCheckIPAddress("PC1", nullptr, Recorder("PC1"));
  EXPECT_TRUE(check.allowed);
  EXPECT_EQ(check.address, "127.1.0.2");
  EXPECT_EQ(lines_, (std::vector<TLogLine>{{"IP Address Resolved [127.1.0.2]", 7}}));
  // Nor is a log call required.
  EXPECT_TRUE(ResolveAndCheckIPAddress("PC1", nullptr, nullptr).allowed);
}

TEST_F(NameResolutionTest, ASocketFailureIsLoggedAsAnError) {
  TScopedLabRoute route(FakeRoster({"DOWNPC"}), [](TRouteBackends& backends) {
    // The backend returns kNetDown with no addresses, so the check fails with an empty address and
    // logs the socket name at level 3, not at the level 6 of an unresolved name.
    backends.names = std::make_shared<TFixedNames>(TResolveResult{resolve_error::kNetDown, {}});
  });
  TAddressCheck check = ResolveAndCheckIPAddress("DOWNPC", nullptr, Recorder("DOWNPC"));
  EXPECT_FALSE(check.allowed);
  EXPECT_EQ(check.address, "");
  EXPECT_EQ(lines_, (std::vector<TLogLine>{{"WSAENetDown", 3}}));
}

TEST_F(NameResolutionTest, ALookupThatRaisesIsNotResolved) {
  // Replaces only the lab roster, and only for this scope; the thrown lookup surfaces as Not
  // Resolved in both ResolveName and the check, which logs it at level 6.
  TScopedBackends faulty(
      [](TBackendTable& table) { table.labHosts = std::make_shared<TFaultyRoster>(); });
  TNameResolution resolution = ResolveName("ANYPC");
  EXPECT_FALSE(resolution.success);
  EXPECT_EQ(resolution.error, "Not Resolved");
  TAddressCheck check = ResolveAndCheckIPAddress("ANYPC", nullptr, Recorder("ANYPC"));
  EXPECT_FALSE(check.allowed);
  EXPECT_EQ(lines_, (std::vector<TLogLine>{{"Not Resolved", 6}}));
}

}  // namespace
}  // namespace quenlar
