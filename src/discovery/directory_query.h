#pragma once
// The directory query of discovery: the names of the computer objects in the subtree an LDAP
// path names ("LDAP://host[:port]/DN" or serverless "LDAP://DN"), with the directory service's
// query preferences: subtree, at most 1000 names in pages of 1000, 600 s, referrals followed.
#include <string_view>

#include "discovery/winnt_computers.h"
#include "util/string_list.h"

namespace quenlar {

// Clears `names` and fills it with the value of "name" of every computer found (raw: a caller
// checks that each can be a computer name). Raises EDirectoryError with AdsErrorText of the
// directory result code.
void DirectoryQueryComputers(std::string_view path, TStringList& names);

}  // namespace quenlar
