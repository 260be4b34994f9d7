#pragma once
// The heading "nbtstat -a" prints above a remote computer's name table, as the tests expect it.
#include <string>

namespace quenlar::test {

inline std::string NbtstatHeading(const std::string& address) {
  return "\n"
         "Local Area Connection:\n"
         "Node IpAddress: [" +
         address +
         "] Scope Id: []\n"
         "\n"
         "           NetBIOS Remote Machine Name Table\n"
         "\n"
         "       Name               Type         Status\n"
         "    ---------------------------------------------\n";
}

}  // namespace quenlar::test
