// The drives of a computer with their space, read through its administrative shares.
#include <cstdint>
#include <string>

#include "collect/steps/nonwmi_steps.h"
#include "inventory/machine_info_conversions.h"
#include "platform/files/disk_space.h"

namespace quenlar {

namespace {

constexpr std::uint64_t kBytesPerMB = 1048576;
constexpr std::size_t kMaxDriveNameLength = 3;

// A drive whose space cannot be read (no medium, no share, access denied) counts as removable.
TDiskObj UnreadableDrive(const std::string& drive) {
  return TDiskObj{drive, 0, 0, 100, true};
}

TDiskObj ReadDrive(const std::string& name, const std::string& drive) {
  if (drive.empty()) return UnreadableDrive(drive);
  const std::string path = AddUNCPrefix(name) + "\\" + drive.front() + "$\\";
  TDiskSpace space;
  if (DiskSpaceOf(path, space) != 0) return UnreadableDrive(drive);
  const auto freeMB = static_cast<std::int64_t>(space.availableBytes / kBytesPerMB);
  const auto sizeMB = static_cast<std::int64_t>(space.totalBytes / kBytesPerMB);
  if (sizeMB == 0) return UnreadableDrive(drive);
  return TDiskObj{drive, freeMB, sizeMB, static_cast<int>(freeMB * 100 / sizeMB), false};
}

}  // namespace

TDiskList GetDiskInfo(const std::string& name) {
  TDiskList disks;
  for (const std::string& drive : ZWNetServerDiskEnum(name)) {
    disks.push_back(ReadDrive(name, drive.substr(0, kMaxDriveNameLength)));
  }
  return disks;
}

}  // namespace quenlar
