/*
 * Splits, joins, case-folds and checks the names in registry key paths. Splitting drops empty
 * segments, so doubled, leading or trailing backslashes never produce an empty name.
 */
#include "platform/registry/key_path.h"

#include "util/string_utils.h"
#include "util/text_encoding.h"

namespace quenlar {

std::vector<std::string> SplitKeyPath(std::string_view path) {
  std::vector<std::string> segments;
  std::size_t start = 0;
  // The `<=` lets the text after the last backslash become a segment. For `\A\\B\` (leading,
  // doubled and trailing backslashes) the result is just A and B.
  while (start <= path.size()) {
    std::size_t end = path.find('\\', start);
    if (end == std::string_view::npos) end = path.size();
    if (end > start) segments.emplace_back(path.substr(start, end - start));
    start = end + 1;
  }
  return segments;
}

std::string JoinKeyPath(const std::vector<std::string>& segments, std::size_t from) {
  std::string path;
  for (std::size_t i = from; i < segments.size(); ++i) {
    if (!path.empty()) path += '\\';
    path += segments[i];
  }
  return path;
}

// Upper-casing gives one form for names that differ only in case, such as run and Run.
std::string FoldRegName(std::string_view name) {
  return UpperCase(name);
}

bool IsValidRegName(std::string_view name) {
  for (char c : name) {
    if (static_cast<unsigned char>(c) < 0x20 && c != '\t') return false;
  }
  return IsValidUtf8(name);
}

}  // namespace quenlar
