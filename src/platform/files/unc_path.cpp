/*
 * Tests and splits UNC paths on string views. IsUncPath gates SplitUncPath, which cuts the host
 * and the share at backslashes and passes the remainder to Slashed, which turns its backslashes
 * into slashes.
 */
#include "platform/files/unc_path.h"

namespace quenlar {

namespace {

constexpr int kBadNetPath = 53;
constexpr int kBadNetName = 67;

}  // namespace

bool IsUncPath(std::string_view path) {
  return path.size() >= 2 && path.substr(0, 2) == "\\\\";
}

int SplitUncPath(std::string_view path, TUncPath& parts) {
  if (!IsUncPath(path)) return kBadNetPath;
  std::string_view rest = path.substr(2);
  const auto hostEnd = rest.find('\\');
  // A path with no second backslash, such as "\\host", and a path with an empty host, such as
  // "\\\share", both give 53.
  if (hostEnd == std::string_view::npos || hostEnd == 0) return kBadNetPath;
  parts.host = std::string(rest.substr(0, hostEnd));
  rest.remove_prefix(hostEnd + 1);
  const auto shareEnd = rest.find('\\');
  // "\\host\docs\a\b" gives host "host", share "docs" and inside "a/b". "\\host\" leaves the share
  // empty and returns 67 after host is already written.
  parts.share = std::string(rest.substr(0, shareEnd));
  parts.inside =
      shareEnd == std::string_view::npos ? std::string() : Slashed(rest.substr(shareEnd + 1));
  if (parts.share.empty()) return kBadNetName;
  return 0;
}

std::string Slashed(std::string_view path) {
  std::string result(path);
  for (char& c : result) {
    if (c == '\\') c = '/';
  }
  return result;
}

}  // namespace quenlar
