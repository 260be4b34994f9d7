#pragma once
// The WinNT provider's enumeration of discovery: the computer names of a domain or workgroup
// container ("WinNT://NAME"), users and groups left out.
#include <string_view>

#include "util/exception.h"
#include "util/string_list.h"

namespace quenlar {

QUENLAR_DECLARE_EXCEPTION(EDirectoryError, Exception);

// Clears `names` and fills it with the computers of the container `name`. Raises EDirectoryError
// with AdsErrorText of the directory result code (an unknown domain: "8007054B: The specified
// domain either does not exist or could not be contacted.").
void WinNTContainerComputers(std::string_view name, TStringList& names);

}  // namespace quenlar
