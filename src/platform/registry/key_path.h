#pragma once
// Registry key paths: backslash-separated names, empty segments ignored, letters compared
// without case (ASCII folding, as the rest of the system compares names).
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace quenlar {

// Windows refuses keys nested deeper than this; the limit also keeps recursion bounded. The
// depth of a key is the number of names below its hive's root key: HKEY_LOCAL_MACHINE\A\B is 2
// deep.
constexpr std::size_t kMaxKeyDepth = 512;

std::vector<std::string> SplitKeyPath(std::string_view path);
std::string JoinKeyPath(const std::vector<std::string>& segments, std::size_t from = 0);
// The form names are compared and ordered by.
std::string FoldRegName(std::string_view name);
// Names must be valid UTF-8 without control characters (they would break the line-based file).
bool IsValidRegName(std::string_view name);

}  // namespace quenlar
