#pragma once
// Loads a lab directory (format in docs/lab_format.md):
//   LAB/lab.ini                 [Lab] format = 1, name, comment
//   LAB/domains/<DOMAIN>.ini    one domain or workgroup: groups and accounts
//   LAB/hosts/<NAME>.ini        one host: every fact its views are derived from
//   LAB/hosts/<NAME>.d/         the host's overrides and share folders
#include <filesystem>

#include "lab/lab.h"

namespace quenlar {

inline constexpr int kLabFormatVersion = 1;

// Raises ELabError naming the file, line and field of the first fault found.
TLab LoadLab(const std::filesystem::path& directory);

}  // namespace quenlar
