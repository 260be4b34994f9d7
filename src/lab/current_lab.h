#pragma once
// The lab the platform routes computer names to: the folder named by the environment variable
// QUENLAR_LAB_DIR. Without it there is no lab, and every computer other than this one answers
// as unreachable. The lab is loaded on first use and kept; threads share it.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string_view>

#include "lab/lab.h"

namespace quenlar {

inline constexpr const char* kLabDirVariable = "QUENLAR_LAB_DIR";

// The folder QUENLAR_LAB_DIR names; empty when the variable is unset or empty.
std::filesystem::path LabDirectory();

// The loaded lab (an empty one without QUENLAR_LAB_DIR). Loaded again when the variable names
// another folder. A faulty lab raises its ELabError on every call until it is reset.
std::shared_ptr<const TLab> CurrentLab();

// A host of the current lab, kept alive with its lab, or nullptr. Accepts "NAME" or "\\NAME",
// and the host's dotted address in place of its name ("127.1.0.7", "\\127.1.0.7").
std::shared_ptr<const TLabHost> FindLabHost(std::string_view name);
std::shared_ptr<const TLabHost> FindLabHostByAddress(std::uint32_t address);
// The host as a caller over the network finds it: nullptr when it is offline, since an offline
// host is as unreachable as a computer that does not exist.
std::shared_ptr<const TLabHost> FindOnlineLabHost(std::string_view name);

// Forgets the loaded lab (or its error), so the next call reads the files again.
void ResetCurrentLab();

}  // namespace quenlar
