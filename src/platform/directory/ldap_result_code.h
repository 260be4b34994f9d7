#pragma once
// The directory result code (an HRESULT of the Win32 facility) of an LDAP result, as the
// directory service reports an LDAP server's or client's failure: "The server is not
// operational." for a server that cannot be reached, "There is no such object on the server."
// for an unknown base.
#include <cstdint>

namespace quenlar {

// `ldapResult` is an LDAP result code or one of the client library's negative codes; 0 for
// success.
std::uint32_t DirectoryResultOfLdap(int ldapResult);

}  // namespace quenlar
