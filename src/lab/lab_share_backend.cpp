#include "lab/lab_share_backend.h"

#include <cctype>
#include <system_error>

#include "lab/lab_delay.h"
#include "lab/lab_run_folder.h"
#include "platform/system/system_error_text.h"
#include "util/string_utils.h"

namespace quenlar {

namespace {

constexpr int kPathNotFound = 3;
constexpr int kAccessDenied = 5;
constexpr int kNotReady = 21;
constexpr int kBadNetPath = 53;
constexpr int kBadDevType = 66;
constexpr int kBadNetName = 67;
constexpr std::uint64_t kBytesPerMB = 1024 * 1024;

// What a share name of a lab host stands for.
struct TLabShareTarget {
  std::string name;                   // as the host spells it: "ADMIN$", "C$", a listed name
  const TLabShare* listed = nullptr;  // nullptr for the implicit shares
  const TLabDisk* disk = nullptr;     // the drive the share lies on; nullptr when unknown
};

const TLabDisk* FindDisk(const TLabHost& host, std::string_view path) {
  if (path.size() < 2 || path[1] != ':') return nullptr;
  for (const TLabDisk& disk : host.disks) {
    if (SameText(disk.letter, path.substr(0, 2))) return &disk;
  }
  return nullptr;
}

bool IsDriveShareName(const std::string& share) {
  return share.size() == 2 && share[1] == '$' && std::isalpha(static_cast<unsigned char>(share[0]));
}

// Finds the share `share` of `host` (letter case ignored): the implicit administrative shares
// ADMIN$, IPC$ and X$ for every fixed drive, then the shares the host lists. Returns 0 or the
// Win32 error Windows gives on connecting to it. Access is checked before a drive is touched.
int FindLabShare(const TLabHost& host, const std::string& share, TLabShareTarget& target) {
  if (SameText(share, "ADMIN$")) {
    if (host.faults.adminShareDenied) return kAccessDenied;
    target.name = "ADMIN$";
    target.disk = FindDisk(host, host.os.systemRoot.empty() ? "C:" : host.os.systemRoot);
    return 0;
  }
  // Named pipes only: no folder, no drive.
  if (SameText(share, "IPC$")) return kBadDevType;
  if (IsDriveShareName(share)) {
    const TLabDisk* disk = FindDisk(host, UpperCase(share.substr(0, 1)) + ":");
    // Windows shares its fixed drives only; a drive without medium still answers, but not ready.
    if (disk == nullptr || disk->type == TLabDiskType::Removable) return kBadNetName;
    if (host.faults.adminShareDenied) return kAccessDenied;
    if (disk->type == TLabDiskType::NoMedia) return kNotReady;
    target.name = UpperCase(share);
    target.disk = disk;
    return 0;
  }
  for (const TLabShare& listed : host.shares) {
    if (!SameText(listed.name, share)) continue;
    if (listed.type != TLabShareType::Disk) return kBadDevType;
    target.name = listed.name;
    target.listed = &listed;
    target.disk = FindDisk(host, listed.path);
    return 0;
  }
  return kBadNetName;
}

// A folder of `parent` whose name is `name` (letter case ignored), reached without a link.
std::filesystem::path FindSubfolder(const std::filesystem::path& parent, const std::string& name) {
  std::error_code error;
  for (std::filesystem::directory_iterator it(parent, error), end; !error && it != end;
       it.increment(error)) {
    if (!SameText(it->path().filename().string(), name)) continue;
    if (it->is_directory(error) && !it->is_symlink(error)) return it->path();
  }
  return {};
}

class TLabShares final : public TShareBackend {
 public:
  TLabShares(std::shared_ptr<TLabNetwork> lab, std::shared_ptr<TShareBackend> network)
      : lab_(std::move(lab)), network_(std::move(network)) {}

  std::filesystem::path ShareRoot(const std::string& host, const std::string& share) override {
    auto labHost = lab_->FindHost(host);
    if (labHost == nullptr) return network_->ShareRoot(host, share);
    TLabShareTarget target;
    if (int error = Connect(*labHost, share, target)) throw EPathError(error);
    return FolderOf(*labHost, target);
  }

  int DiskSpace(const std::string& host, const std::string& share, TDiskSpace& space) override {
    auto labHost = lab_->FindHost(host);
    if (labHost == nullptr) return network_->DiskSpace(host, share, space);
    TLabShareTarget target;
    if (int error = Connect(*labHost, share, target)) return error;
    // A listed share whose path names no drive of the host: the folder it shares is not there.
    if (target.disk == nullptr) return kPathNotFound;
    if (target.disk->type == TLabDiskType::NoMedia) return kNotReady;
    space.totalBytes = target.disk->sizeMB * kBytesPerMB;
    space.freeBytes = target.disk->freeMB * kBytesPerMB;
    space.availableBytes = space.freeBytes;
    return 0;
  }

 private:
  // The share as a caller connecting to it finds it; an online host first waits its delay.
  static int Connect(const TLabHost& host, const std::string& share, TLabShareTarget& target) {
    if (!host.online) return kBadNetPath;
    LabHostDelay(host);
    return FindLabShare(host, share, target);
  }

  // The share's folder: a listed share's `files`; otherwise the host's override folder
  // "hosts/<NAME>.d/shares/<SHARE>", or an empty folder the lab keeps under
  // "run/shares/<NAME>/<SHARE>", so that the share exists even when the lab has no files for it.
  std::filesystem::path FolderOf(const TLabHost& host, const TLabShareTarget& target) const {
    if (target.listed != nullptr && !target.listed->files.empty()) return target.listed->files;
    const std::filesystem::path overrides =
        host.file.parent_path() / (host.file.stem().string() + ".d") / "shares";
    if (auto folder = FindSubfolder(overrides, target.name); !folder.empty()) return folder;
    if (target.name.find('/') != std::string::npos || target.name == "." || target.name == "..") {
      throw EPathError(kBadNetName);
    }
    const std::filesystem::path folder =
        LabRunFolder(lab_->Directory()) / "shares" / UpperCase(host.name) / target.name;
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) {
      throw EPathError(kPathNotFound, "The lab cannot create the folder of the share \\\\" +
                                          host.name + "\\" + target.name + " (" + folder.string() +
                                          "): " + error.message());
    }
    return folder;
  }

  std::shared_ptr<TLabNetwork> lab_;
  std::shared_ptr<TShareBackend> network_;
};

}  // namespace

std::shared_ptr<TShareBackend> LabShareBackend(std::shared_ptr<TLabNetwork> lab,
                                               std::shared_ptr<TShareBackend> network) {
  return std::make_shared<TLabShares>(std::move(lab), std::move(network));
}

}  // namespace quenlar
