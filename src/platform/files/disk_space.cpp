/*
 * Reports volume size and free space. DiskSpaceOf sends a non-UNC path, with its backslashes
 * turned into slashes, straight to LocalDiskSpace. A UNC path is split, and its host's share
 * backend from the current backend table answers for it. LocalDiskSpace turns statvfs block counts
 * into bytes and maps errno values to the Win32 errors GetDiskFreeSpaceEx would give.
 */
#include "platform/files/disk_space.h"

#include <sys/statvfs.h>

#include <cerrno>
#include <memory>

#include "platform/files/share_backend.h"
#include "platform/files/unc_path.h"
#include "platform/routing/backend_table.h"
#include "platform/system/process_context.h"

namespace quenlar {

namespace {

constexpr int kPathNotFound = 3;
constexpr int kAccessDenied = 5;
constexpr int kNotReady = 21;

// The Win32 error GetDiskFreeSpaceEx gives where statvfs fails with `errorNumber`.
int Win32ErrorOfStatvfs(int errorNumber) {
  // For example, ENOENT, ENOTDIR, ENAMETOOLONG and ELOOP all give 3.
  switch (errorNumber) {
    case ENOENT:
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return kPathNotFound;
    case EACCES:
    case EPERM:
      return kAccessDenied;
    default:  // EIO, a stale mount: the device does not answer
      return kNotReady;
  }
}

}  // namespace

int LocalDiskSpace(const std::filesystem::path& folder, TDiskSpace& space) {
  struct statvfs facts {};
  // errno is read straight after the failing call. On failure `space` is left untouched.
  if (statvfs(folder.c_str(), &facts) != 0) return Win32ErrorOfStatvfs(errno);
  // f_frsize is the unit the block counts use. With 4096-byte units and 1,000,000 blocks,
  // totalBytes is 4,096,000,000. Each count is widened to 64 bits before multiplying.
  const std::uint64_t unit = facts.f_frsize;
  space.availableBytes = static_cast<std::uint64_t>(facts.f_bavail) * unit;
  space.totalBytes = static_cast<std::uint64_t>(facts.f_blocks) * unit;
  space.freeBytes = static_cast<std::uint64_t>(facts.f_bfree) * unit;
  return 0;
}

int DiskSpaceOf(std::string_view path, TDiskSpace& space) {
  if (!IsUncPath(path)) return LocalDiskSpace(Slashed(path), space);
  TUncPath unc;
  // A malformed UNC path returns SplitUncPath's own error without consulting any backend.
  if (int error = SplitUncPath(path, unc)) return error;
  std::shared_ptr<const TBackendTable> table = CurrentBackends();
  return table->ForComputer(unc.host).shares->DiskSpace(unc.host, unc.share, space);
}

}  // namespace quenlar
