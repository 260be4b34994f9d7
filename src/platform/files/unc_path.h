#pragma once
// A UNC path "\\HOST\SHARE\rest" split into its parts, as both path resolution and the free-space
// call route it by HOST.
#include <string>
#include <string_view>

namespace quenlar {

struct TUncPath {
  std::string host;
  std::string share;
  std::string inside;  // the rest after the share, with slashes; empty for the share itself
};

// True for a path that starts with two backslashes.
bool IsUncPath(std::string_view path);

// Splits a UNC path. Returns 0, or the Win32 error Windows gives for it: 53 for a path without a
// host (or no UNC path at all), 67 for one without a share.
int SplitUncPath(std::string_view path, TUncPath& parts);

// The path with every backslash turned into a slash.
std::string Slashed(std::string_view path);

}  // namespace quenlar
