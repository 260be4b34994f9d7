#pragma once
// The shares-and-files facility's backend: where one computer's share lives in the local file
// system, and how much space its drive has.
#include <filesystem>
#include <memory>
#include <string>

#include "platform/files/disk_space.h"
#include "platform/files/local_path.h"

namespace quenlar {

class TShareBackend {
 public:
  virtual ~TShareBackend() = default;
  // The local folder of the share `share` of the computer `host` (as the UNC path names it),
  // or EPathError with the Windows wording when it has no such share. The caller confines the
  // rest of the path to this folder. Thread-safe.
  virtual std::filesystem::path ShareRoot(const std::string& host, const std::string& share) = 0;
  // The size and free space of the drive holding the share: 0, or the Win32 error of
  // GetDiskFreeSpaceEx (53, 67, 5, 21, ...); `space` is left alone on an error. Thread-safe.
  virtual int DiskSpace(const std::string& host, const std::string& share, TDiskSpace& space) = 0;
};

// This computer: the administrative shares C$ (the file-system root) and ADMIN$ (the system
// folder, also the root) and the share table of the local hive.
std::shared_ptr<TShareBackend> LocalShareBackend();
// Any other computer: the folder where an administrator mounts its share,
// <UNC root>/HOST/SHARE (QUENLAR_UNC_ROOT).
std::shared_ptr<TShareBackend> MountedShareBackend();

}  // namespace quenlar
