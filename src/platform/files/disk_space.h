#pragma once
// The size and free space of the volume a path lies on, as Windows' GetDiskFreeSpaceEx reports
// them. A UNC path "\\HOST\SHARE\" is routed by HOST like every call that names a computer: this
// computer and mounted shares answer from the file system holding the share's folder, a lab host
// from its disk facts.
#include <cstdint>
#include <filesystem>
#include <string_view>

namespace quenlar {

struct TDiskSpace {
  std::uint64_t availableBytes = 0;  // free bytes the caller may use (quotas and reserves apart)
  std::uint64_t totalBytes = 0;
  std::uint64_t freeBytes = 0;  // free bytes of the whole volume
  bool operator==(const TDiskSpace&) const = default;
};

// Returns 0 and fills `space`, or a Win32 error: 53 unknown or unreachable computer, 67 no such
// share, 5 access denied, 21 a drive without medium, 3 a local path that does not exist. A path
// that is no UNC path is a path of this computer. Thread-safe.
int DiskSpaceOf(std::string_view path, TDiskSpace& space);

// The space of the local file system holding `folder` (statvfs), for the backends of this
// computer and of mounted shares; errors as DiskSpaceOf reports them.
int LocalDiskSpace(const std::filesystem::path& folder, TDiskSpace& space);

}  // namespace quenlar
