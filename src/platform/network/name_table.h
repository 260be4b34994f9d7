#pragma once
// The NetBIOS name table of a computer, as "nbtstat -a NAME" prints it (name_table_text.h):
// a lab host answers from its facts, any other computer through Samba's nmblookup.
#include <string>
#include <string_view>

namespace quenlar {

// Accepts "NAME" or "\\NAME". 0 with the table in `text`, or a Win32 error code with `text`
// empty: 53 when the computer cannot be found or does not answer, 2 when nmblookup, which asks
// computers outside the lab, is not installed.
int QueryNameTable(std::string_view host, std::string& text);

}  // namespace quenlar
