#pragma once
// The machine root holds everything the stand-ins keep for the local computer: registry hives,
// named-mutex lock files and service records. QUENLAR_MACHINE_ROOT overrides the default
// (/var/lib/quenlar for root, the user's state directory otherwise), so tests never touch the
// real machine.
#include <filesystem>

namespace quenlar {

std::filesystem::path MachineRoot();

}  // namespace quenlar
