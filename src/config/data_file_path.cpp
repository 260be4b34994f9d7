/*
 * Checks a DataFile setting as a bare file name and, only when it passes, joins it onto the data
 * directory.
 */
#include "config/data_file_path.h"

#include <string_view>

namespace quenlar {

bool JoinDataFile(const std::string& dataDir, const std::string& dataFile, std::string& path) {
  std::string_view name = dataFile;
  // Only one leading separator is dropped: "//x" becomes "/x" and is refused by the loop below.
  if (!name.empty() && (name.front() == '/' || name.front() == '\\')) name.remove_prefix(1);
  if (name.empty() || name == "." || name == "..") return false;
  for (char c : name) {
    auto byte = static_cast<unsigned char>(c);
    if (c == '/' || c == '\\' || byte < 0x20 || byte == 0x7F) return false;
  }
  path = dataDir + "/" + std::string(name);
  return true;
}

}  // namespace quenlar
