#pragma once
// The machine root holds everything the stand-ins keep for the local computer: registry hives,
// named-mutex lock files and service records. It is the process context's setting, read from
// QUENLAR_MACHINE_ROOT once at program start (/var/lib/quenlar for root, the user's state
// directory otherwise), so tests never touch the real machine.
#include <filesystem>

namespace quenlar {

std::filesystem::path MachineRoot();

}  // namespace quenlar
