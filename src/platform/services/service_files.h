#pragma once
// The files both service backends keep (unit files, supervisor records, pid files): written
// whole and atomically, read whole, and found by a service name whose letter case may differ.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace quenlar {

// Writes `text` to a temporary file beside `file` and renames it over `file`, so a reader sees
// the old or the new text, never a part. False with the reason in `error`.
bool WriteFileAtomically(const std::filesystem::path& file, std::string_view text,
                         std::string& error);

// The whole file, or nothing when it cannot be read.
std::optional<std::string> ReadWholeFile(const std::filesystem::path& file);

// The file "<name><suffix>" of `folder`, the name compared without letter case (the exact name
// first); nothing when there is none.
std::optional<std::filesystem::path> FindServiceFile(const std::filesystem::path& folder,
                                                     std::string_view name,
                                                     std::string_view suffix);

}  // namespace quenlar
