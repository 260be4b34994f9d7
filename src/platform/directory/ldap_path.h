#pragma once
// A directory path as discovery's sources write it: "LDAP://host[:port]/DN" binds to that
// server, "LDAP://DN" (serverless) to a controller of the domain the DN's DC= components name.
// The path is data: it is parsed into a server and a distinguished name, and neither is ever
// spliced into a filter or a URL with parts of its own.
#include <cstdint>
#include <string>
#include <string_view>

namespace quenlar {

struct TLdapPath {
  std::string server;     // "ldap://host:port" of the path; empty for a serverless path
  std::string baseDn;     // the search base, as the server takes it
  std::string dnsDomain;  // the DC= components joined by dots ("corp.example"); may be empty
};

// 0, or the directory result code of a malformed path (0x80005000, an invalid pathname).
std::uint32_t ParseLdapPath(std::string_view path, TLdapPath& parsed);

}  // namespace quenlar
