#include "platform/netapi/local_server.h"

#include "platform/registry/registry.h"
#include "platform/system/computer_name.h"
#include "platform/wmi/local_machine_facts.h"
#include "platform/wmi/local_system_facts.h"
#include "util/string_utils.h"

namespace quenlar {
namespace {

constexpr std::size_t kNetBiosNameLength = 15;

std::string LocalServerComment() {
  try {
    TRegistry registry(TRootKey::LocalMachine);
    if (!registry.OpenKeyReadOnly(kServerParametersKey)) return "";
    return registry.ReadString(kServerCommentValue);
  } catch (const ERegistryException&) {
    // A value of another type is no comment; the call itself does not fail over it.
    return "";
  }
}

}  // namespace

std::string NetBiosName(std::string_view hostName) {
  return UpperCase(hostName.substr(0, kNetBiosNameLength));
}

TServerInfo101 LocalServerInfo101() {
  TServerInfo101 info;
  info.platformId = kPlatformNT;
  info.name = NetBiosName(LocalHostName());
  TKernelVersion kernel = ParseKernelRelease(LocalKernelRelease());
  info.versionMajor = kernel.Major;
  info.versionMinor = kernel.Minor;
  // The Linux computer serves files and inventory to the network: a server, not only a
  // workstation.
  info.type =
      server_type::kWorkstation | server_type::kServer | server_type::kNt | server_type::kServerNt;
  info.comment = LocalServerComment();
  return info;
}

std::vector<std::string> LocalDriveNames() {
  // The same drives the Win32_LogicalDisk class letters.
  std::vector<std::string> drives;
  std::size_t count = LocalDriveMounts().size();
  for (std::size_t i = 0; i < count; ++i) {
    std::optional<std::string> letter = DriveLetter(i);
    if (!letter) break;
    drives.push_back(*letter);
  }
  return drives;
}

}  // namespace quenlar
