#pragma once
// What both software routes share: the uninstall keys they read, the operating system's own
// title that ends every list, and the text form the record stores.
#include <string>

#include "util/string_list.h"

namespace quenlar {

// Local-machine keys whose subkeys are the installed programs; the second holds the 32-bit
// programs of a 64-bit Windows as the registry route sees them.
inline constexpr const char* kUninstallKey =
    "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
inline constexpr const char* kUninstallKey32 =
    "SOFTWARE\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\Uninstall";

// The value of an uninstall entry that names the program.
inline constexpr const char* kDisplayNameValue = "DisplayName";

// Adds the titles `found` (an unsorted list, in the order the entries were read) to `titles`.
// Where `titles` ignores duplicates, of titles that compare equal the one found first is kept,
// as adding them one by one would keep it; they are added in `titles`' own order so that each
// lands at its end, which keeps tens of thousands of titles from moving each other.
void AddFoundTitles(const TStringList& found, TStringList& titles);

// Adds the operating system's product name as a title of its own, as given, unless it is blank.
void AddExtraTitle(const std::string& ExtraTitle, TStringList& titles);

// The form SoftwareList keeps: every title followed by CR LF, in the list's (sorted) order.
std::string SoftwareListText(const TStringList& titles);

}  // namespace quenlar
