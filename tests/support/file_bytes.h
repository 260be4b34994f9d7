#pragma once
// Whole files as byte strings, for tests that build or inspect files byte by byte.
#include <filesystem>
#include <string>

namespace quenlar::test {

// Raise std::runtime_error when the file cannot be written.
void WriteBytes(const std::filesystem::path& file, const std::string& bytes);
void AppendBytes(const std::filesystem::path& file, const std::string& bytes);
// An empty string for a missing file.
std::string FileBytes(const std::filesystem::path& file);

}  // namespace quenlar::test
