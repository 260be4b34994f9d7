#pragma once
// The software list read through the computer's remote registry.
#include <string>

#include "collect/collection_target.h"
#include "util/string_list.h"

namespace quenlar {

// Empties `titles` and fills it with the display names of the computer's uninstall entries
// (the native key, then the 32-bit programs' key when there is one), then ExtraTitle (the
// operating system's product name) unless it is blank. Marks the record online once the
// registry answered. A registry that cannot be reached or lacks the uninstall key raises
// EOSError with the system's text for the error; on any failure the list is emptied, the error
// reported at level 6 and raised again.
void NonWMI_Software(const std::string& ExtraTitle, TStringList& titles, TCollectionTarget& target);

}  // namespace quenlar
