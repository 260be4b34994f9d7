/*
 * Parses "START-END" texts into numeric ranges and decides whether an address may be contacted.
 * Every method takes the recursive mutex. LoadFromList holds it across Clear and every Add, which
 * lock it again, so a concurrent reader never sees a half-loaded list.
 */
#include "discovery/ip_ranges.h"

#include <optional>

#include "platform/network/ipv4_address.h"
#include "util/string_utils.h"

namespace quenlar {

namespace {

constexpr std::uint32_t kHighestAddress = 0xFFFFFFFF;

// The classic parser on Windows cannot tell 255.255.255.255 from a failure, so that one text
// is taken literally before parsing.
std::optional<std::uint32_t> ParseRangeEnd(const std::string& text) {
  // Returns the highest address directly so that this text never reaches the parser.
  if (text == "255.255.255.255") return kHighestAddress;
  return ParseClassicIPv4(text);
}

}  // namespace

void TZIPRanges::Add(std::string_view text) {
  std::string startText;
  std::string endText;
  std::size_t dash = text.find('-');
  if (dash == std::string_view::npos) {
    // No dash: the whole entry is the end, and the empty start fails to parse.
    endText = Trim(text);
  } else {
    startText = Trim(text.substr(0, dash));
    endText = Trim(text.substr(dash + 1));
  }
  std::optional<std::uint32_t> start = ParseRangeEnd(startText);
  if (!start) {
    throw EZIPRangesError("TZIPRanges.Add : Invalid IP address format.  StartIP = \"" + startText +
                          "\"");
  }
  std::optional<std::uint32_t> end = ParseRangeEnd(endText);
  if (!end) {
    throw EZIPRangesError("TZIPRanges.Add : Invalid IP address format.  EndIP = \"" + endText +
                          "\"");
  }
  if (*end < *start) throw EZIPRangesError("The start IP is greater than the end IP.");
  std::lock_guard guard(lock_);
  entries_.push_back(TEntry{startText + "-" + endText, TZIPRange{*start, *end}});
}

void TZIPRanges::LoadFromList(const TStringList& list) {
  std::lock_guard guard(lock_);
  Clear();
  for (const std::string& entry : list) Add(entry);
}

void TZIPRanges::Clear() {
  std::lock_guard guard(lock_);
  entries_.clear();
}

void TZIPRanges::GetRanges(TStringList& list) const {
  std::lock_guard guard(lock_);
  list.Clear();
  for (const TEntry& entry : entries_) list.Add(entry.text);
}

std::size_t TZIPRanges::Count() const {
  std::lock_guard guard(lock_);
  return entries_.size();
}

TZIPRange TZIPRanges::Range(std::size_t index) const {
  std::lock_guard guard(lock_);
  return entries_.at(index).range;
}

bool TZIPRanges::Include() const {
  std::lock_guard guard(lock_);
  return include_;
}

void TZIPRanges::SetInclude(bool include) {
  std::lock_guard guard(lock_);
  include_ = include;
}

bool TZIPRanges::IsInRange(std::string_view address) const {
  // Unparseable text becomes the highest address, which falls only in ranges that end at
  // 255.255.255.255.
  std::uint32_t value = ParseClassicIPv4(address).value_or(kHighestAddress);
  std::lock_guard guard(lock_);
  bool result = !include_;
  for (const TEntry& entry : entries_) {
    if (entry.range.StartIP <= value && value <= entry.range.EndIP) result = include_;
  }
  return result;
}

}  // namespace quenlar
