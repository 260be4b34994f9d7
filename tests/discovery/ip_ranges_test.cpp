// The address filter: the range text, its error messages, and the verdict in both modes.
#include "discovery/ip_ranges.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace quenlar {
namespace {

// The start and end messages stop at an opening quote. Each case adds the rejected text and a
// closing quote. The reversed message has no prefix.
const std::string kStartMessage = "TZIPRanges.Add : Invalid IP address format.  StartIP = \"";
const std::string kEndMessage = "TZIPRanges.Add : Invalid IP address format.  EndIP = \"";
const std::string kReversedMessage = "The start IP is greater than the end IP.";

TStringList ListOf(const std::vector<std::string>& texts) {
  TStringList list;
  for (const std::string& text : texts) list.Add(text);
  return list;
}

// Returns the error text, or "(accepted)" if Add did not throw. It also checks that a refused Add
// leaves no range behind.
std::string AddError(const std::string& text) {
  TZIPRanges ranges;
  try {
    ranges.Add(text);
  } catch (const EZIPRangesError& error) {
    EXPECT_EQ(ranges.Count(), 0u) << text;
    return error.Message();
  }
  return "(accepted)";
}

struct TGoodRangeCase {
  std::string text;
  std::string stored;
  std::uint32_t start;
  std::uint32_t end;
};

TEST(ZIPRangesAdd, AcceptsRangesAndStoresTheTrimmedText) {
  const TGoodRangeCase cases[] = {
      {"10.0.0.1-10.0.0.254", "10.0.0.1-10.0.0.254", 0x0A000001, 0x0A0000FE},
      {"192.168.1.10 - 192.168.1.20", "192.168.1.10-192.168.1.20", 0xC0A8010A, 0xC0A80114},
      {"\t 10.0.0.7-10.0.0.7  ", "10.0.0.7-10.0.0.7", 0x0A000007, 0x0A000007},
      {"0.0.0.0-255.255.255.255", "0.0.0.0-255.255.255.255", 0, 0xFFFFFFFF},
      {"127.0.0.1-200.0.0.1", "127.0.0.1-200.0.0.1", 0x7F000001, 0xC8000001},
      // The classic parser's short and hexadecimal forms are addresses too.
      {"127.1-0x7F000002", "127.1-0x7F000002", 0x7F000001, 0x7F000002},
  };
  for (const TGoodRangeCase& c : cases) {
    TZIPRanges ranges;
    ranges.Add(c.text);
    ASSERT_EQ(ranges.Count(), 1u) << c.text;
    TStringList texts;
    ranges.GetRanges(texts);
    EXPECT_EQ(texts.ToVector(), std::vector<std::string>{c.stored}) << c.text;
    EXPECT_EQ(ranges.Range(0).StartIP, c.start) << c.text;
    EXPECT_EQ(ranges.Range(0).EndIP, c.end) << c.text;
  }
}

TEST(ZIPRangesAdd, RefusesBadTextWithItsMessage) {
  const std::pair<std::string, std::string> cases[] = {
      {"abc-10.0.0.1", kStartMessage + "abc\""},
      {"abc - 10.0.0.1", kStartMessage + "abc\""},
      {"10.0.0.1", kStartMessage + "\""},  // no dash: the start is empty
      {"-10.0.0.1", kStartMessage + "\""},
      {"10.0.0.256-10.0.0.300", kStartMessage + "10.0.0.256\""},
      {"10.0.0.1-10.0.0.256", kEndMessage + "10.0.0.256\""},
      {"10.0.0.1-", kEndMessage + "\""},
      {"10.0.0.1 - xyz ", kEndMessage + "xyz\""},
      {"10.0.0.1-10.0.0.2x", kEndMessage + "10.0.0.2x\""},
      {"10.0.0.1x-10.0.0.2", kStartMessage + "10.0.0.1x\""},
      {"10.0.0.1-10.0.0.2 3", kEndMessage + "10.0.0.2 3\""},
      // Split at the first dash only: the rest is the end text.
      {"10.0.0.1-10.0.0.2-10.0.0.3", kEndMessage + "10.0.0.2-10.0.0.3\""},
      {"10.0.0.5-10.0.0.1", kReversedMessage},
      {"200.0.0.1-127.0.0.1", kReversedMessage},
      {"255.255.255.255-0.0.0.0", kReversedMessage},
  };
  for (const auto& [text, message] : cases) EXPECT_EQ(AddError(text), message) << text;
}

TEST(ZIPRangesLoad, ReplacesTheListAndStopsAtTheFirstBadEntry) {
  TZIPRanges ranges;
  ranges.Add("1.1.1.1-1.1.1.2");
  ranges.LoadFromList(ListOf({"10.0.0.1-10.0.0.9", " 10.0.1.1 -10.0.1.9"}));
  TStringList texts;
  ranges.GetRanges(texts);
  EXPECT_EQ(texts.ToVector(), (std::vector<std::string>{"10.0.0.1-10.0.0.9", "10.0.1.1-10.0.1.9"}));

  try {
    ranges.LoadFromList(ListOf({"10.0.2.1-10.0.2.9", "10.0.3.9-10.0.3.1", "10.0.4.1-10.0.4.9"}));
    ADD_FAILURE() << "a reversed range was loaded";
  } catch (const EZIPRangesError& error) {
    EXPECT_EQ(error.Message(), kReversedMessage);
  }
  ranges.GetRanges(texts);
  EXPECT_EQ(texts.ToVector(), std::vector<std::string>{"10.0.2.1-10.0.2.9"});

  ranges.Clear();
  EXPECT_EQ(ranges.Count(), 0u);
  ranges.GetRanges(texts);
  EXPECT_TRUE(texts.Empty());
}

struct TVerdictCase {
  std::vector<std::string> ranges;
  bool include;
  std::string address;
  bool allowed;
};

// In include mode an address is allowed only if it lies in some range. In exclude mode it is
// allowed only if it lies in none. With no ranges, include refuses everything and exclude allows
// everything. Both ends of a range count as inside.
TEST(ZIPRangesIsInRange, GivesTheVerdictOfTheMode) {
  const std::vector<std::string> overlapping = {"10.0.0.0-10.0.0.255", "10.0.0.100-10.0.0.200"};
  const std::vector<std::string> acrossTheSignBit = {"127.0.0.1-200.0.0.1"};
  const std::vector<std::string> everything = {"0.0.0.0-255.255.255.255"};
  const TVerdictCase cases[] = {
      {{}, true, "10.0.0.1", false},
      {{}, false, "10.0.0.1", true},
      {overlapping, true, "10.0.0.150", true},
      {overlapping, true, "10.0.0.0", true},
      {overlapping, true, "10.0.0.255", true},
      {overlapping, true, "10.0.1.1", false},
      {overlapping, true, "9.255.255.255", false},
      {overlapping, false, "10.0.0.150", false},
      {overlapping, false, "10.0.1.1", true},
      {acrossTheSignBit, true, "150.1.1.1", true},
      {acrossTheSignBit, true, "127.0.0.1", true},
      {acrossTheSignBit, true, "200.0.0.1", true},
      {acrossTheSignBit, true, "127.0.0.0", false},
      {acrossTheSignBit, true, "200.0.0.2", false},
      {acrossTheSignBit, true, "10.0.0.1", false},
      {acrossTheSignBit, false, "150.1.1.1", false},
      {acrossTheSignBit, false, "201.1.1.1", true},
      {everything, false, "0.0.0.0", false},
      {everything, false, "128.0.0.0", false},
      {everything, false, "255.255.255.255", false},
      {everything, true, "77.1.2.3", true},
      // Text that does not parse is tested as 255.255.255.255.
      {everything, true, "not an address", true},
      {overlapping, true, "not an address", false},
      {overlapping, false, "", true},
      {{"255.255.255.0-255.255.255.255"}, true, "bogus", true},
  };
  // The ranges are loaded before SetInclude, and Include() must report the mode that was set.
  for (const TVerdictCase& c : cases) {
    TZIPRanges ranges;
    ranges.LoadFromList(ListOf(c.ranges));
    ranges.SetInclude(c.include);
    EXPECT_EQ(ranges.Include(), c.include);
    EXPECT_EQ(ranges.IsInRange(c.address), c.allowed)
        << c.address << (c.include ? " include" : " exclude") << " of " << c.ranges.size();
  }
}

// Four threads test 0 to 255 on one shared object at the same time. Each counts its mismatches in
// its own slot, so the workers never write to the same counter.
TEST(ZIPRangesIsInRange, ConcurrentTestsAgree) {
  TZIPRanges ranges;
  ranges.LoadFromList(ListOf({"10.0.0.0-10.0.0.127"}));
  ranges.SetInclude(true);
  std::vector<int> wrong(4, 0);
  std::vector<std::thread> workers;
  for (std::size_t w = 0; w < wrong.size(); ++w) {
    workers.emplace_back([&, w] {
      for (int i = 0; i < 256; ++i) {
        bool expected = i < 128;
        if (ranges.IsInRange("10.0.0." + std::to_string(i)) != expected) ++wrong[w];
      }
    });
  }
  for (std::thread& worker : workers) worker.join();
  EXPECT_EQ(wrong, std::vector<int>(4, 0));
}

}  // namespace
}  // namespace quenlar
