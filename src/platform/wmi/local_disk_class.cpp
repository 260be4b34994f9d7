// Win32_LogicalDisk of this computer: each file system that holds files becomes a drive,
// lettered from C: in mount order with the root file system first.
#include <sys/statvfs.h>

#include <cstdio>
#include <filesystem>

#include "platform/wmi/local_cimv2_classes.h"
#include "platform/wmi/local_file_reader.h"
#include "platform/wmi/local_machine_facts.h"
#include "platform/wmi/local_system_facts.h"
#include "platform/wmi/local_wmi_builder.h"
#include "util/string_utils.h"

namespace quenlar {
namespace {

// Win32_LogicalDisk DriveType values; DriveTypeOf only ever returns these four.
enum TDriveType { kRemovable = 2, kFixed = 3, kNetwork = 4, kCompactDisc = 5 };
// MediaType values; only fixed and removable drives get one, and the other drive types report a
// typed null.
constexpr int kMediaFixed = 12;
constexpr int kMediaRemovable = 11;

// Whether the block device behind a mount source (a partition or a whole disk) is removable.
bool IsRemovableDevice(const std::string& source) {
  // A source that is not a device path, such as tmpfs or a network share, is never taken as
  // removable.
  if (!source.starts_with("/dev/")) return false;
  std::error_code ec;
  // canonical resolves links to the real device node, so the sysfs lookup uses the kernel name:
  // /dev/sda1 gives sda1.
  std::filesystem::path device = std::filesystem::canonical(source, ec);
  if (ec) return false;
  std::filesystem::path block = std::filesystem::path("/sys/class/block") / device.filename();
  std::optional<std::string> flag = ReadLocalAttribute(block / "removable");
  if (!flag) {
    // A partition has no flag of its own; its disk is the folder above it.
    std::filesystem::path real = std::filesystem::canonical(block, ec);
    if (ec) return false;
    flag = ReadLocalAttribute(real.parent_path() / "removable");
  }
  // Anything other than exactly "1", including an unreadable flag, counts as not removable.
  return flag && *flag == "1";
}

// Order matters: network file systems are checked first and optical ones by name, so only local
// disk file systems reach the sysfs check.
int DriveTypeOf(const TMountEntry& mount) {
  if (IsNetworkFileSystem(mount.FsType)) return kNetwork;
  if (mount.FsType == "iso9660" || mount.FsType == "udf") return kCompactDisc;
  return IsRemovableDevice(mount.Source) ? kRemovable : kFixed;
}

const char* DriveDescription(int type) {
  switch (type) {
    case kRemovable:
      return "Removable Disk";
    case kNetwork:
      return "Network Connection";
    case kCompactDisc:
      return "CD-ROM Disc";
    default:
      return "Local Fixed Disk";
  }
}

}  // namespace

std::vector<TWmiObject> LocalLogicalDisks() {
  std::vector<TMountEntry> mounts = LocalDriveMounts();
  std::vector<TWmiObject> result;
  for (std::size_t i = 0; i < mounts.size(); ++i) {
    // Stops at the first index that has no letter, so any mounts past it are left out rather than
    // given a shared letter.
    std::optional<std::string> letter = DriveLetter(i);
    if (!letter) break;  // Windows has no letters beyond Z:
    const TMountEntry& mount = mounts[i];
    int type = DriveTypeOf(mount);
    std::optional<std::uint64_t> size;
    std::optional<std::uint64_t> free;
    std::optional<std::string> serial;
    struct statvfs info {};
    // A failed statvfs leaves size, free space and serial null instead of dropping the drive.
    if (::statvfs(mount.MountPoint.c_str(), &info) == 0) {
      // Block counts are in units of f_frsize, so 1000000 blocks of 4096 bytes give 4096000000;
      // free space uses f_bavail, the blocks an unprivileged user may take, which can be fewer
      // than all the free blocks.
      size = static_cast<std::uint64_t>(info.f_blocks) * info.f_frsize;
      free = static_cast<std::uint64_t>(info.f_bavail) * info.f_frsize;
      char hex[9];
      // The serial is the low 32 bits of the file system id as eight zero-padded upper-case hex
      // digits, so 0x1234ABCD gives "1234ABCD"; the buffer holds those eight digits and the
      // terminator.
      std::snprintf(hex, sizeof hex, "%08X", static_cast<unsigned>(info.f_fsid & 0xFFFFFFFFu));
      serial = hex;
    }
    // A null typed as UInt32 keeps the property's type for network and CD drives.
    TWmiValue media = TWmiValue::Null(TCimType::UInt32);
    if (type == kFixed) media = UInt32Value(kMediaFixed);
    if (type == kRemovable) media = UInt32Value(kMediaRemovable);
    TWmiObjectBuilder disk("Win32_LogicalDisk");
    // DeviceID is the object's key; Caption, Name and DeviceID carry the same letter, and
    // VolumeName carries the mount point path.
    disk.Add("Caption", TWmiValue::String(*letter))
        .Add("Description", TWmiValue::String(DriveDescription(type)))
        .Key("DeviceID", TWmiValue::String(*letter))
        .Add("DriveType", UInt32Value(type))
        .Add("FileSystem", TWmiValue::String(mount.FsType))
        .Add("FreeSpace", UInt64OrNull(free))
        .Add("MediaType", media)
        .Add("Name", TWmiValue::String(*letter))
        .Add("ProviderName",
             type == kNetwork ? TWmiValue::String(mount.Source) : TWmiValue::Null(TCimType::String))
        .Add("Size", UInt64OrNull(size))
        .Add("VolumeName", TWmiValue::String(mount.MountPoint))
        .Add("VolumeSerialNumber", TextOrNull(serial));
    result.push_back(disk.Take());
  }
  return result;
}

}  // namespace quenlar
