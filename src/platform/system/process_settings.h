#pragma once
// The settings a process takes from its environment. They are read once, when the program
// starts (ReadProcessSettings), and kept in the process context; nothing else reads these
// variables.
#include <filesystem>

namespace quenlar {

inline constexpr const char* kMachineRootVariable = "QUENLAR_MACHINE_ROOT";
inline constexpr const char* kLabDirVariable = "QUENLAR_LAB_DIR";
inline constexpr const char* kNameLookupVariable = "QUENLAR_NAME_LOOKUP";
inline constexpr const char* kUncRootVariable = "QUENLAR_UNC_ROOT";

// Where host names are looked up: the system resolver too, or only inside the machine (lab
// hosts, numeric addresses, this computer and "localhost"), so that no query leaves it.
enum class TNameLookup { System, Inside };

struct TProcessSettings {
  // QUENLAR_MACHINE_ROOT; otherwise /var/lib/quenlar for root, the user's state folder
  // ($XDG_STATE_HOME/quenlar or ~/.local/state/quenlar) for anyone else.
  std::filesystem::path machineRoot;
  // QUENLAR_LAB_DIR; empty: there is no lab.
  std::filesystem::path labDirectory;
  // QUENLAR_NAME_LOOKUP: "lab" (letter case ignored) keeps lookups inside.
  TNameLookup nameLookup = TNameLookup::System;
  // QUENLAR_UNC_ROOT, where remote shares are mounted; /mnt/quenlar when unset or empty.
  std::filesystem::path uncRoot;
};

// The settings as the environment gives them now.
TProcessSettings ReadProcessSettings();

}  // namespace quenlar
