#pragma once
// A host's .reg override file merged over its derived hives.
#include <filesystem>

#include "platform/registry/hive_key.h"

namespace quenlar {

// Keys are created and values set; "[-KEY]" removes a key, "name"=- a value. Raises ELabError
// naming the file and line of text that does not parse or of a key outside both hives.
void MergeLabRegFile(const std::filesystem::path& file, THiveKey& machine, THiveKey& users);

}  // namespace quenlar
