/*
 * Rewrites nmblookup's status output as nbtstat table text. Each line is classified: the "Looking
 * up" line gives the node address, indented lines become names through NameOf, and the MAC line is
 * parsed by MacOf. NbtstatTableText then lays out whatever was collected.
 */
#include "platform/network/name_table_from_nmblookup.h"

#include <cstdint>
#include <vector>

#include "platform/network/ipv4_address.h"
#include "platform/network/name_table_text.h"
#include "util/string_utils.h"

namespace quenlar {

namespace {

constexpr std::string_view kLookingUp = "Looking up status of ";
constexpr std::string_view kNoReply = "No reply from ";
constexpr std::string_view kMacAddress = "MAC Address = ";

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// "<hh> -" at `at`: the suffix byte, or -1.
int SuffixAt(std::string_view line, std::size_t at) {
  // The six characters checked are "<", two hex digits, ">", a blank and "-". With fewer than six
  // left there is no suffix at this point.
  if (at + 6 > line.size() || line[at] != '<' || line[at + 3] != '>' ||
      line.substr(at + 4, 2) != " -") {
    return -1;
  }
  int high = HexDigit(line[at + 1]), low = HexDigit(line[at + 2]);
  return high < 0 || low < 0 ? -1 : high * 16 + low;
}

// "NAME            <03> -         B <ACTIVE> " without its leading tab. The name may hold
// blanks, so its end is the first " <hh> -" after it.
std::optional<TNetBiosName> NameOf(std::string_view line) {
  for (std::size_t at = line.find(" <"); at != std::string_view::npos;
       at = line.find(" <", at + 1)) {
    // at + 1 skips the blank so SuffixAt sees the "<". A " <" that is not followed by "hh> -" is
    // passed over, so in "MY <PC  <20> -" the name ends at the second one.
    int suffix = SuffixAt(line, at + 1);
    if (suffix < 0) continue;
    std::string_view flags = line.substr(at + 7);
    TNetBiosName entry;
    entry.name = TrimRight(line.substr(0, at));
    entry.suffix = suffix;
    entry.group = flags.find("<GROUP>") != std::string_view::npos;
    if (flags.find("<CONFLICT>") != std::string_view::npos) {
      entry.status = "Conflict";
    } else if (flags.find("<DEREGISTERING>") != std::string_view::npos) {
      entry.status = "Deregistered";
    }
    return entry;
  }
  return std::nullopt;
}

// "00-1A-2B-3C-4D-5E"; nothing unless it is six hexadecimal pairs.
std::optional<std::uint64_t> MacOf(std::string_view text) {
  if (text.size() != 17) return std::nullopt;
  std::uint64_t mac = 0;
  for (std::size_t i = 0; i < 17; i += 3) {
    int high = HexDigit(text[i]), low = HexDigit(text[i + 1]);
    if (high < 0 || low < 0 || (i + 2 < 17 && text[i + 2] != '-')) return std::nullopt;
    // Each pair shifts the earlier bytes up, so "00-1A-2B-3C-4D-5E" becomes 0x001A2B3C4D5E, first
    // pair most significant.
    mac = mac << 8 | static_cast<std::uint64_t>(high * 16 + low);
  }
  return mac;
}

}  // namespace

std::optional<std::string> NbtstatFromNmblookup(std::string_view output) {
  std::uint32_t address = 0;
  std::vector<TNetBiosName> names;
  std::optional<std::uint64_t> mac;
  for (const std::string& line : SplitLines(output)) {
    std::string_view text = line;
    std::string unindented = TrimLeft(text);
    // A "No reply" line discards the whole answer, even names read before it.
    if (unindented.starts_with(kNoReply)) return std::nullopt;
    if (unindented.starts_with(kLookingUp)) {
      // An address that does not parse leaves 0, which the table prints as 0.0.0.0.
      address = ParseClassicIPv4(Trim(text.substr(text.find(kLookingUp) + kLookingUp.size())))
                    .value_or(0);
    } else if (unindented.starts_with(kMacAddress)) {
      mac = MacOf(Trim(std::string_view(unindented).substr(kMacAddress.size())));
    } else if (unindented.size() < text.size()) {
      if (auto entry = NameOf(unindented)) names.push_back(std::move(*entry));
    }
  }
  // A MAC line alone still makes a table with no name lines. A missing MAC prints as
  // 00-00-00-00-00-00.
  if (names.empty() && !mac) return std::nullopt;
  return NbtstatTableText(address, names, mac.value_or(0));
}

}  // namespace quenlar
