#pragma once
// The remote registry of a lab host: its hives derived from the host's facts, with the host's
// .reg overrides merged on top.
#include <filesystem>

#include "lab/lab_model.h"
#include "platform/registry/hive_key.h"

namespace quenlar {

struct TLabHives {
  THiveKey localMachine;  // HKEY_LOCAL_MACHINE
  THiveKey users;         // HKEY_USERS: one subkey per user SID
};

// An override value replaces the derived one; "[-KEY]" and "name"=- remove. Raises ELabError
// naming the override file and line when one does not parse or names another root key.
TLabHives BuildLabHives(const TLabHost& host, const std::filesystem::path& hostDir);

}  // namespace quenlar
