#include "platform/network/ipv4_address.h"

#include <array>

namespace quenlar {

namespace {

int DigitValue(char c, int base) {
  int value = -1;
  if (c >= '0' && c <= '9') {
    value = c - '0';
  } else if (c >= 'a' && c <= 'f') {
    value = c - 'a' + 10;
  } else if (c >= 'A' && c <= 'F') {
    value = c - 'A' + 10;
  }
  return value < base ? value : -1;
}

// One part of the address: decimal, octal after a leading 0, hexadecimal after 0x. Nothing when
// the part is empty, has a foreign character or exceeds 32 bits.
std::optional<std::uint32_t> ParsePart(std::string_view part) {
  if (part.empty() || part[0] < '0' || part[0] > '9') return std::nullopt;
  int base = 10;
  if (part.size() > 1 && part[0] == '0') {
    if (part[1] == 'x' || part[1] == 'X') {
      base = 16;
      part.remove_prefix(2);
      if (part.empty()) return std::nullopt;  // "0x" names no number
    } else {
      base = 8;
      part.remove_prefix(1);
    }
  }
  std::uint64_t value = 0;
  for (char c : part) {
    int digit = DigitValue(c, base);
    if (digit < 0) return std::nullopt;
    value = value * base + digit;
    if (value > 0xFFFFFFFFu) return std::nullopt;
  }
  return static_cast<std::uint32_t>(value);
}

}  // namespace

std::optional<std::uint32_t> ParseClassicIPv4(std::string_view text) {
  std::array<std::uint32_t, 4> parts{};
  std::size_t count = 0;
  while (true) {
    std::size_t dot = text.find('.');
    if (count == parts.size()) return std::nullopt;
    auto part = ParsePart(text.substr(0, dot));
    if (!part) return std::nullopt;
    parts[count++] = *part;
    if (dot == std::string_view::npos) break;
    text.remove_prefix(dot + 1);
  }
  // Every part but the last is one byte; the last fills the remaining bytes.
  std::uint32_t address = 0;
  for (std::size_t i = 0; i + 1 < count; ++i) {
    if (parts[i] > 0xFF) return std::nullopt;
    address |= parts[i] << (24 - 8 * i);
  }
  std::uint32_t last = parts[count - 1];
  if (count > 1 && last >> (8 * (5 - count)) != 0) return std::nullopt;
  return address | last;
}

std::string FormatIPv4(std::uint32_t address) {
  std::string text;
  for (int shift = 24; shift >= 0; shift -= 8) {
    if (shift != 24) text += '.';
    text += std::to_string((address >> shift) & 0xFF);
  }
  return text;
}

}  // namespace quenlar
