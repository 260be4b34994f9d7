/*
 * Turns a Windows account name into a local user. System names map straight to root, and a domain
 * prefix must be "." or this computer's name. The remaining user is looked up in the password
 * database. CheckAccountUsable then compares the result with this process's effective user.
 */
#include "platform/services/service_account.h"

#include <pwd.h>
#include <unistd.h>

#include <vector>

#include "platform/services/service_status.h"
#include "platform/system/computer_name.h"
#include "util/string_utils.h"

namespace quenlar {

namespace {

bool IsSystemAccountName(std::string_view name) {
  return name.empty() || SameText(name, "LocalSystem") || SameText(name, "NT AUTHORITY\\SYSTEM");
}

// The user part of ".\name" or "THISCOMPUTER\name"; empty for another domain's account.
std::string LocalUserPart(std::string_view account) {
  std::size_t slash = account.find('\\');
  if (slash == std::string_view::npos) return std::string(account);
  std::string_view domain = account.substr(0, slash);
  std::string_view user = account.substr(slash + 1);
  // Another domain, e.g. "CORP\bob", yields an empty user, which the caller answers with 1057.
  if (domain == "." || SameText(domain, GetLocalComputerName().value_or(""))) {
    return std::string(user);
  }
  return {};
}

}  // namespace

int ResolveServiceAccount(std::string_view account, TServiceAccount& resolved) {
  resolved = TServiceAccount{};
  if (IsSystemAccountName(account)) return service_error::kSuccess;
  std::string user = LocalUserPart(account);
  // A name with an embedded NUL would be cut short by c_str() and looked up as a different user,
  // so it is refused.
  if (user.empty() || user.find('\0') != std::string::npos) {
    return service_error::kInvalidServiceAccount;
  }
  // ".\LocalSystem" and "THISCOMPUTER\LocalSystem" also mean root.
  if (IsSystemAccountName(user)) return service_error::kSuccess;
  passwd entry{};
  passwd* found = nullptr;
  // getpwnam_r writes the entry's strings into this caller buffer; any error, or no entry found,
  // answers 1057.
  std::vector<char> buffer(16384);
  if (::getpwnam_r(user.c_str(), &entry, buffer.data(), buffer.size(), &found) != 0 ||
      found == nullptr) {
    return service_error::kInvalidServiceAccount;
  }
  resolved.uid = entry.pw_uid;
  resolved.gid = entry.pw_gid;
  resolved.home = entry.pw_dir != nullptr ? entry.pw_dir : "";
  resolved.user = entry.pw_name;
  resolved.system = entry.pw_uid == 0;
  // A user with uid 0, e.g. "root", becomes the system account, so its user name is left empty
  // like LocalSystem's.
  if (resolved.system) resolved.user.clear();
  return service_error::kSuccess;
}

int CheckAccountUsable(const TServiceAccount& account) {
  if (::geteuid() == 0 || account.system || account.uid == ::geteuid()) {
    return service_error::kSuccess;
  }
  return service_error::kAccessDenied;
}

}  // namespace quenlar
