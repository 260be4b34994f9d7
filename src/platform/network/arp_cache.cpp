/*
 * Turns the text of the kernel's neighbour table into address and MAC pairs. ParseArpTable cuts
 * the text into lines and Columns cuts each line on blanks. The first column goes through
 * ParseClassicIPv4, the fourth through ParseHardwareAddress, and the third must carry the complete
 * flag.
 */
#include "platform/network/arp_cache.h"

#include "platform/network/ipv4_address.h"
#include "util/string_utils.h"

namespace quenlar {

namespace {

constexpr std::int64_t kCompleteEntry = 0x2;  // ATF_COM: the neighbour has answered

// Runs of spaces, tabs and carriage returns count as one separator, and blanks at either end are
// dropped, so "  a\tb \r" gives just "a" and "b" and no column is ever empty.
std::vector<std::string_view> Columns(std::string_view line) {
  std::vector<std::string_view> columns;
  std::size_t at = 0;
  while (true) {
    at = line.find_first_not_of(" \t\r", at);
    if (at == std::string_view::npos) break;
    std::size_t end = line.find_first_of(" \t\r", at);
    // When no separator follows, a length of npos takes the rest of the line.
    columns.push_back(line.substr(at, end == std::string_view::npos ? end : end - at));
    if (end == std::string_view::npos) break;
    at = end;
  }
  return columns;
}

}  // namespace

std::optional<std::uint64_t> ParseHardwareAddress(std::string_view text) {
  // Six octets of two digits and five colons.
  if (text.size() != 17) return std::nullopt;
  std::uint64_t value = 0;
  // i takes the values 0, 3, …, 15; the colon test is skipped at 15, the last octet. So
  // "02:fc:00:00:00:05" gives 0x02FC00000005.
  for (std::size_t i = 0; i < text.size(); i += 3) {
    int high = HexDigitValue(text[i]);
    int low = HexDigitValue(text[i + 1]);
    if (high < 0 || low < 0 || (i + 2 < text.size() && text[i + 2] != ':')) return std::nullopt;
    value = value << 8 | static_cast<std::uint64_t>(high << 4 | low);
  }
  return value;
}

std::vector<TArpEntry> ParseArpTable(std::string_view text) {
  std::vector<TArpEntry> entries;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::vector<std::string_view> columns = Columns(text.substr(start, end - start));
    // start moves past the newline before any check, so a skipped line still advances; a last line
    // without a newline ends the loop.
    start = end + 1;
    // IP address, HW type, Flags, HW address, Mask, Device.
    if (columns.size() < 4) continue;
    auto address = ParseClassicIPv4(columns[0]);
    std::int64_t flags = 0;
    auto hardware = ParseHardwareAddress(columns[3]);
    // The heading line fails the address parse. Incomplete entries and a zero MAC are skipped as
    // well.
    if (!address || !TryStrToInt64(columns[2], flags) || (flags & kCompleteEntry) == 0 ||
        !hardware || *hardware == 0) {
      continue;
    }
    entries.push_back(TArpEntry{*address, *hardware});
  }
  return entries;
}

}  // namespace quenlar
