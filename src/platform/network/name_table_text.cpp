/*
 * Lays out a NetBIOS name table the way nbtstat does. A fixed heading carries the node address,
 * then each name gets one padded line, then the MAC follows in hyphenated hex.
 */
#include "platform/network/name_table_text.h"

#include <cstdio>

#include "platform/network/ipv4_address.h"

namespace quenlar {

namespace {

constexpr std::size_t kNameColumns = 15;  // a NetBIOS name is 15 characters and a suffix byte

std::string NameLine(const TNetBiosName& entry) {
  // Longer names are cut and shorter ones padded, so the suffix always starts in column 16.
  std::string line = entry.name.substr(0, kNameColumns);
  line.resize(kNameColumns, ' ');
  char rest[32];
  // Masking to one byte keeps the suffix to two hex digits. "%-6s" pads GROUP to UNIQUE's width so
  // the status column lines up. The longest result, "<03>  UNIQUE      ", is 18 characters and
  // fits `rest`.
  std::snprintf(rest, sizeof rest, "<%02X>  %-6s      ", entry.suffix & 0xFF,
                entry.group ? "GROUP" : "UNIQUE");
  return line + rest + entry.status + "\n";
}

std::string MacText(std::uint64_t mac) {
  char text[24];
  std::snprintf(text, sizeof text, "%02X-%02X-%02X-%02X-%02X-%02X",
                static_cast<unsigned>(mac >> 40 & 0xFF), static_cast<unsigned>(mac >> 32 & 0xFF),
                static_cast<unsigned>(mac >> 24 & 0xFF), static_cast<unsigned>(mac >> 16 & 0xFF),
                static_cast<unsigned>(mac >> 8 & 0xFF), static_cast<unsigned>(mac & 0xFF));
  return text;
}

}  // namespace

std::string NbtstatTableText(std::uint32_t nodeAddress, const std::vector<TNetBiosName>& names,
                             std::uint64_t mac) {
  std::string text =
      "\n"
      "Local Area Connection:\n"
      "Node IpAddress: [" +
      FormatIPv4(nodeAddress) +
      "] Scope Id: []\n"
      "\n"
      "           NetBIOS Remote Machine Name Table\n"
      "\n"
      "       Name               Type         Status\n"
      "    ---------------------------------------------\n";
  for (const TNetBiosName& entry : names) text += NameLine(entry);
  text += "\nMAC Address = " + MacText(mac) + "\n";
  return text;
}

}  // namespace quenlar
