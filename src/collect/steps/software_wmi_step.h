#pragma once
// The software list read through WMI's registry provider, in its 64-bit and its 32-bit view.
#include <string>

#include "collect/collection_target.h"
#include "collect/wmi/wmi_query.h"
#include "collect/wmi/wmi_registry.h"
#include "util/string_list.h"

namespace quenlar {

// Empties `titles` and fills it with the display names of the computer's uninstall entries of
// both views, then ExtraTitle (the operating system's product name) unless it is blank. The
// computer is the one the query's connection names (the target's name when it has none); the
// provider is reached under the probe's own account. On any failure the list is emptied, the
// error reported at level 6 and raised again.
void WMI_Software(TWmiQuery& query, const std::string& ExtraTitle, TStringList& titles,
                  TCollectionTarget& target);

// Adds the display names of the subkeys of `keyPath` in the registry's current view. A missing
// key adds nothing; entries without a display name or with a blank one are skipped, and one
// that begins with "?" (text the provider could not convert) is reported at level 7 and skipped.
void GetSoftwareFromKey(TWmiRegistry& registry, const std::string& keyPath, TStringList& titles,
                        const TCollectionTarget& target);

}  // namespace quenlar
