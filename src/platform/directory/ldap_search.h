#pragma once
// A directory search over LDAP (OpenLDAP's client library), with the search preferences of the
// directory service's query: a subtree below the path, one attribute, a size limit that counts
// across pages, paged results, a time limit and referrals followed.
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace quenlar {

struct TLdapQuery {
  std::string path;  // "LDAP://host[:port]/DN" or serverless "LDAP://DN" (ldap_path.h)
  std::string filter = "(objectCategory=computer)";
  std::string attribute = "name";
  int sizeLimit = 1000;  // entries in all
  int pageSize = 1000;   // entries per page
  std::chrono::seconds timeLimit{600};
  bool chaseReferrals = true;
};

// Calls `onEntry` with the first value of the attribute of each entry found (raw bytes; empty
// when the entry has none), at most sizeLimit times. Returns 0 or a directory result code:
// 0x80005000 for a malformed path, 0x8007054B when no server for a serverless path's domain is
// known, an LDAP failure as ldap_result_code.h maps it.
std::uint32_t LdapSearch(const TLdapQuery& query,
                         const std::function<void(std::string_view value)>& onEntry);

// The server a serverless path of the DNS domain `dnsDomain` binds to: the lab's controller of
// that domain, otherwise the system's configured server; empty when there is none.
std::string LocateDirectoryServer(const std::string& dnsDomain);

}  // namespace quenlar
