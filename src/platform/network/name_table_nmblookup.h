#pragma once
// The name table of any computer on the network, asked through Samba's nmblookup: the name is
// resolved by the platform's resolver, then "nmblookup -A ADDRESS" asks the node itself.
#include <memory>
#include <string>

#include "platform/network/name_table_backend.h"

namespace quenlar {

// Where Debian's samba-common-bin installs it.
inline constexpr const char* kNmblookupProgram = "/usr/bin/nmblookup";

// Asks through the nmblookup at `program` (an absolute path). Answers 2 ("The system cannot find
// the file specified.") when that program is not there, 53 when the name does not resolve or
// the node does not answer.
std::shared_ptr<TNameTableBackend> NmblookupNameTableBackend(std::string program);

}  // namespace quenlar
