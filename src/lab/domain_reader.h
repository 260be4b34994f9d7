#pragma once
// Reads one domain file ("domains/<NAME>.ini"): the domain, its groups and its accounts.
#include <filesystem>

#include "lab/lab_model.h"

namespace quenlar {

// The members are left empty: they are the hosts naming the domain, filled by the loader.
TLabDomain ReadLabDomain(const std::filesystem::path& file);

}  // namespace quenlar
