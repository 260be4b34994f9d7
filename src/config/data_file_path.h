#pragma once
// Where the native store lives: a file of the data directory named by the DataFile setting.
#include <string>

namespace quenlar {

// Joins the data directory and a DataFile value into the store's path. The value must be a
// plain file name, optionally after one leading "/" (or "\" as an older installation stored
// it); anything that could leave the data directory (an empty name, "." or "..", a folder part,
// control characters) is refused with false and `path` is left unchanged.
bool JoinDataFile(const std::string& dataDir, const std::string& dataFile, std::string& path);

}  // namespace quenlar
