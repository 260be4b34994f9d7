#pragma once
// The text "nbtstat -a NAME" prints for a computer's NetBIOS name table. Every route answers in
// this one form, so the callers read the lab's tables and the network's alike.
#include <cstdint>
#include <string>
#include <vector>

namespace quenlar {

struct TNetBiosName {
  std::string name;  // as registered; cut to 15 characters when written
  int suffix = 0;    // the 16th byte: 0x00 workstation, 0x03 messenger, 0x20 server, ...
  bool group = false;
  std::string status = "Registered";  // or "Conflict", "Deregistered"
  bool operator==(const TNetBiosName&) const = default;
};

// The whole table: the heading with the address the table was read at, one line per name
// ("NAME           <03>  UNIQUE      Registered", the name in the first 15 columns) and the
// MAC line ("MAC Address = 00-1A-2B-3C-4D-5E"; the MAC's first byte is its most significant).
std::string NbtstatTableText(std::uint32_t nodeAddress, const std::vector<TNetBiosName>& names,
                             std::uint64_t mac);

}  // namespace quenlar
