#include "platform/files/local_path.h"

#include <string>
#include <vector>

#include "platform/files/share_backend.h"
#include "platform/registry/registry.h"
#include "platform/routing/backend_table.h"
#include "platform/system/process_context.h"
#include "util/string_utils.h"

namespace quenlar {

namespace {

constexpr const char* kSharesKey = "SYSTEM\\CurrentControlSet\\Services\\LanmanServer\\Shares";

std::string Slashed(std::string_view path) {
  std::string result(path);
  for (char& c : result) {
    if (c == '\\') c = '/';
  }
  return result;
}

// A share of this computer: the implicit administrative shares, then the share table, whose
// values are multi-strings of "Name=Value" entries as Windows keeps them.
std::filesystem::path LocalShareRoot(const std::string& share) {
  if (SameText(share, "C$")) return "/";
  TRegistry registry(TRootKey::LocalMachine);
  if (registry.OpenKeyReadOnly(kSharesKey)) {
    for (const auto& name : registry.GetValueNames()) {
      if (!SameText(name, share)) continue;
      auto value = registry.ReadValue(name);
      if (!value) break;
      std::string entry;
      for (std::uint8_t byte : value->data) {
        if (byte != 0) {
          entry.push_back(static_cast<char>(byte));
          continue;
        }
        if (StartsText("Path=", entry)) return Slashed(entry.substr(5));
        entry.clear();
      }
    }
  }
  throw EPathError("The network name cannot be found.");
}

class TLocalShares final : public TShareBackend {
 public:
  std::filesystem::path ShareRoot(const std::string&, const std::string& share) override {
    return LocalShareRoot(share);
  }
};

class TMountedShares final : public TShareBackend {
 public:
  std::filesystem::path ShareRoot(const std::string& host, const std::string& share) override {
    if (host.find('/') != std::string::npos || share.find('/') != std::string::npos ||
        host == ".." || share == "..") {
      throw EPathError("The network path was not found.");
    }
    return ProcessContext()->settings.uncRoot / host / share;
  }
};

// The lexically normal form of root/rest, refused when it climbs out of root.
std::filesystem::path Confine(const std::filesystem::path& root, const std::string& rest) {
  auto base = root.lexically_normal();
  auto joined = (base / std::filesystem::path(rest).relative_path()).lexically_normal();
  auto relative = joined.lexically_relative(base);
  if (relative.empty() || *relative.begin() == "..") throw EPathError("Access is denied.");
  // A link inside the share must not lead outside it either.
  std::error_code error;
  auto realBase = std::filesystem::weakly_canonical(base, error);
  auto realPath = std::filesystem::weakly_canonical(joined, error);
  if (!error) {
    auto realRelative = realPath.lexically_relative(realBase);
    if (realRelative.empty() || *realRelative.begin() == "..") {
      throw EPathError("Access is denied.");
    }
  }
  return joined;
}

}  // namespace

std::shared_ptr<TShareBackend> LocalShareBackend() {
  return std::make_shared<TLocalShares>();
}

std::shared_ptr<TShareBackend> MountedShareBackend() {
  return std::make_shared<TMountedShares>();
}

std::filesystem::path ToLocalPath(std::string_view systemPath) {
  if (systemPath.size() < 2 || systemPath.substr(0, 2) != "\\\\") return Slashed(systemPath);
  std::string rest(systemPath.substr(2));
  auto hostEnd = rest.find('\\');
  if (hostEnd == std::string::npos || hostEnd == 0) {
    throw EPathError("The network path was not found.");
  }
  std::string host = rest.substr(0, hostEnd);
  rest = rest.substr(hostEnd + 1);
  auto shareEnd = rest.find('\\');
  std::string share = rest.substr(0, shareEnd);
  std::string inside =
      shareEnd == std::string::npos ? std::string() : Slashed(rest.substr(shareEnd + 1));
  if (share.empty()) throw EPathError("The network name cannot be found.");

  std::shared_ptr<const TBackendTable> table = CurrentBackends();
  std::filesystem::path root = table->ForComputer(host).shares->ShareRoot(host, share);
  return inside.empty() ? root.lexically_normal() : Confine(root, inside);
}

}  // namespace quenlar
