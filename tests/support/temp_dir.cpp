/*
 * Creates a uniquely named directory under the system temporary folder and removes it with
 * everything in it when the object ends, ignoring errors.
 */
#include "temp_dir.h"

#include <stdlib.h>

#include <stdexcept>
#include <string>

namespace quenlar {

TTempDir::TTempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "quenlar-test-XXXXXX").string();
  // mkdtemp replaces the XXXXXX in the buffer itself, so the pattern then holds the created name.
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TTempDir::~TTempDir() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

}  // namespace quenlar
