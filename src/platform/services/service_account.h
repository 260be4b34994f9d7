#pragma once
// The account a service runs as: the Windows forms a caller gives ("LocalSystem", ".\name",
// "COMPUTER\name", "name") turned into a user of this computer.
#include <sys/types.h>

#include <string>
#include <string_view>

namespace quenlar {

struct TServiceAccount {
  bool system = true;  // the system account: root
  std::string user;    // the Linux user name; empty for the system account
  uid_t uid = 0;
  gid_t gid = 0;
  std::string home;
};

// 0 and the account, or 1057 when the text names no user of this computer (another domain's
// account, or a user getpwnam does not know).
int ResolveServiceAccount(std::string_view account, TServiceAccount& resolved);

// 0 when this process can run a service as the account: root can run it as anyone; any other
// user only as itself, and the system account then means that user (the supervisor cannot give
// more rights than it has). 5 (access denied) otherwise.
int CheckAccountUsable(const TServiceAccount& account);

}  // namespace quenlar
