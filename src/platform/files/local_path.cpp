/*
 * Maps a system path to a local file-system path. A non-UNC path just has its backslashes turned
 * into slashes. A UNC path is split, its host's share backend from the current backend table gives
 * the share's root folder, and Confine joins the rest under that root. Confine rejects the result
 * with access denied if it escapes the root, either by ".." or through links.
 */
#include "platform/files/local_path.h"

#include <string>
#include <system_error>

#include "platform/files/share_backend.h"
#include "platform/files/unc_path.h"
#include "platform/routing/backend_table.h"
#include "platform/system/process_context.h"
#include "platform/system/system_error_text.h"

namespace quenlar {

namespace {

constexpr int kAccessDenied = 5;

// The lexically normal form of root/rest, refused when it climbs out of root.
std::filesystem::path Confine(const std::filesystem::path& root, const std::string& rest) {
  auto base = root.lexically_normal();
  // relative_path drops any root, so a rest of "/etc/x" lands at root/etc/x. For example, root
  // "/srv/s" with rest "a/../../x" normalizes to "/srv/x", whose relative form "../x" is refused.
  auto joined = (base / std::filesystem::path(rest).relative_path()).lexically_normal();
  auto relative = joined.lexically_relative(base);
  if (relative.empty() || *relative.begin() == "..") {
    throw EPathError(kAccessDenied);
  }
  // A link inside the share must not lead outside it either.
  std::error_code error;
  auto realBase = std::filesystem::weakly_canonical(base, error);
  auto realPath = std::filesystem::weakly_canonical(joined, error);
  // Links are resolved only for the parts that exist. When resolution reports an error, the
  // lexical check alone applies.
  if (!error) {
    auto realRelative = realPath.lexically_relative(realBase);
    if (realRelative.empty() || *realRelative.begin() == "..") {
      throw EPathError(kAccessDenied);
    }
  }
  // Returns the lexical join, not the link-resolved path.
  return joined;
}

}  // namespace

std::filesystem::path ToLocalPath(std::string_view systemPath) {
  if (!IsUncPath(systemPath)) return Slashed(systemPath);
  TUncPath unc;
  if (int error = SplitUncPath(systemPath, unc)) throw EPathError(error);
  std::shared_ptr<const TBackendTable> table = CurrentBackends();
  std::filesystem::path root = table->ForComputer(unc.host).shares->ShareRoot(unc.host, unc.share);
  // An empty rest names the share's root, so it is normalized and not confined.
  return unc.inside.empty() ? root.lexically_normal() : Confine(root, unc.inside);
}

}  // namespace quenlar
