// This computer's shares: the implicit administrative shares, then the share table of the local
// hive, whose values are multi-strings of "Name=Value" entries as Windows keeps them.
#include <cstdint>
#include <optional>

#include "platform/files/share_backend.h"
#include "platform/files/unc_path.h"
#include "platform/registry/registry.h"
#include "platform/system/system_error_text.h"
#include "util/string_utils.h"

namespace quenlar {

namespace {

constexpr const char* kSharesKey = "SYSTEM\\CurrentControlSet\\Services\\LanmanServer\\Shares";
constexpr int kBadNetName = 67;

// The folder of a local share; nothing when this computer has no such share.
std::optional<std::filesystem::path> FindLocalShare(const std::string& share) {
  // The whole file system is this computer's one drive, and its system folder is the root too.
  if (SameText(share, "C$") || SameText(share, "ADMIN$")) return std::filesystem::path("/");
  TRegistry registry(TRootKey::LocalMachine);
  if (!registry.OpenKeyReadOnly(kSharesKey)) return std::nullopt;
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
      if (StartsText("Path=", entry)) return std::filesystem::path(Slashed(entry.substr(5)));
      entry.clear();
    }
  }
  return std::nullopt;
}

class TLocalShares final : public TShareBackend {
 public:
  std::filesystem::path ShareRoot(const std::string&, const std::string& share) override {
    if (auto folder = FindLocalShare(share)) return *folder;
    throw EPathError(kBadNetName);
  }

  int DiskSpace(const std::string&, const std::string& share, TDiskSpace& space) override {
    auto folder = FindLocalShare(share);
    if (!folder) return kBadNetName;
    return LocalDiskSpace(*folder, space);
  }
};

}  // namespace

std::shared_ptr<TShareBackend> LocalShareBackend() {
  return std::make_shared<TLocalShares>();
}

}  // namespace quenlar
