#pragma once
// Samba's "nmblookup -A ADDRESS" answer rewritten as the text "nbtstat -a" prints
// (name_table_text.h), so that a table read from the network is read as a lab's is.
#include <optional>
#include <string>
#include <string_view>

namespace quenlar {

// nmblookup's output (C locale): "Looking up status of 192.0.2.7", one line per name
// ("\tWS0001          <03> -         B <ACTIVE> ", "\tWORKGROUP       <1e> - <GROUP> B <ACTIVE> ")
// and "\tMAC Address = 00-1A-2B-3C-4D-5E". Nothing when it holds no table ("No reply from
// 192.0.2.7", or no name and no MAC line at all).
std::optional<std::string> NbtstatFromNmblookup(std::string_view output);

}  // namespace quenlar
