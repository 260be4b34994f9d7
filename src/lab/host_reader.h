#pragma once
// Reads one host file ("hosts/<NAME>.ini") with its overrides folder ("hosts/<NAME>.d").
#include <filesystem>

#include "lab/lab_model.h"

namespace quenlar {

// Checks everything one file can tell; what needs the other files (duplicate names and
// addresses, domains, cluster nodes) is checked by the loader.
TLabHost ReadLabHost(const std::filesystem::path& file);

}  // namespace quenlar
