#pragma once
// Reads of the system's own files (/proc, /sys, /etc, the package database) that never raise:
// a file that cannot be read gives nothing, and every read stops at a size limit, so a huge or
// endless file (some /proc and /sys entries never end) cannot exhaust memory.
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

namespace quenlar {

constexpr std::size_t kLocalSmallFileLimit = 1 << 20;   // /proc and /etc texts
constexpr std::size_t kLocalLargeFileLimit = 64 << 20;  // the package database

// At most `limit` bytes of the file; nothing when it cannot be opened or read.
std::optional<std::string> ReadLocalFile(const std::filesystem::path& path,
                                         std::size_t limit = kLocalSmallFileLimit);
// The first line of a small attribute file (/sys), trimmed; nothing when unreadable or blank.
std::optional<std::string> ReadLocalAttribute(const std::filesystem::path& path);

}  // namespace quenlar
