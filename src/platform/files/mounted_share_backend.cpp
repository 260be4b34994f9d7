// Any other computer: its shares are where an administrator mounts them (over CIFS, say),
// <UNC root>/HOST/SHARE.
#include <system_error>

#include "platform/files/share_backend.h"
#include "platform/system/process_context.h"
#include "platform/system/system_error_text.h"

namespace quenlar {

namespace {

constexpr int kBadNetPath = 53;
constexpr int kBadNetName = 67;

// A host or share name that cannot climb out of the mount root.
bool IsPlainName(const std::string& name) {
  return !name.empty() && name.find('/') == std::string::npos && name != "." && name != "..";
}

class TMountedShares final : public TShareBackend {
 public:
  std::filesystem::path ShareRoot(const std::string& host, const std::string& share) override {
    if (!IsPlainName(host) || !IsPlainName(share)) {
      throw EPathError(kBadNetPath);
    }
    return ProcessContext()->settings.uncRoot / host / share;
  }

  int DiskSpace(const std::string& host, const std::string& share, TDiskSpace& space) override {
    if (!IsPlainName(host) || !IsPlainName(share)) return kBadNetPath;
    const std::filesystem::path hostFolder = ProcessContext()->settings.uncRoot / host;
    std::error_code error;
    // Nothing mounted for the computer: it is as unreachable as Windows finds it.
    if (!std::filesystem::is_directory(hostFolder, error)) return kBadNetPath;
    if (!std::filesystem::is_directory(hostFolder / share, error)) return kBadNetName;
    return LocalDiskSpace(hostFolder / share, space);
  }
};

}  // namespace

std::shared_ptr<TShareBackend> MountedShareBackend() {
  return std::make_shared<TMountedShares>();
}

}  // namespace quenlar
