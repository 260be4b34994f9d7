// Version, registration and cluster membership of a computer, read from its registry.
#include <iterator>
#include <string>

#include "collect/steps/nonwmi_steps.h"
#include "inventory/machine_info_conversions.h"
#include "platform/netapi/server_values.h"
#include "platform/registry/registry.h"
#include "util/string_utils.h"

namespace quenlar {

namespace {

// Reads in the order Windows' own tools list them; a value that cannot be read ends the
// reading and keeps what was read.
void ReadVersionValues(TRegistry& registry, TOSInfo& info) {
  if (!registry.OpenKeyReadOnly("\\SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion")) return;
  std::string* const targets[] = {
      &info.ProductName, &info.CurrentVersion, &info.CurrentType,     &info.CurrentBuildNumber,
      &info.SystemRoot,  &info.ProductID,      &info.RegisteredOwner, &info.RegisteredOrganization,
      &info.CSDVersion};
  const char* const names[] = {
      "ProductName", "CurrentVersion", "CurrentType",     "CurrentBuildNumber",
      "SystemRoot",  "ProductID",      "RegisteredOwner", "RegisteredOrganization",
      "CSDVersion"};
  try {
    for (std::size_t i = 0; i < std::size(names); ++i) *targets[i] = registry.ReadString(names[i]);
  } catch (const ERegistryException&) {
  }
}

// A cluster key makes the computer a virtual server of the cluster, unless it is one of the
// nodes itself.
void ReadClusterValues(TRegistry& registry, const std::string& name, TOSInfo& info) {
  if (!registry.KeyExists("\\Cluster")) return;
  info.IsCluster = true;
  info.IsVirtual = true;
  if (registry.OpenKeyReadOnly("\\Cluster")) info.ClusterName = registry.ReadString("ClusterName");
  const std::string computer = AddUNCPrefix(name);
  for (std::size_t n = 1; n <= kMaxClusterNodes; ++n) {
    if (!registry.OpenKeyReadOnly("\\Cluster\\Nodes\\" + std::to_string(n))) break;
    std::string node = registry.ReadString("NodeName").substr(0, kMaxClusterNodeNameLength);
    if (SameText(AddUNCPrefix(node), computer)) info.IsVirtual = false;
    info.NodeNames[n - 1] = std::move(node);
    info.NodeCount = static_cast<int>(n);
  }
}

// The server-type bits decide the product type, whatever the registry says.
void ApplyServerInfo(const std::string& name, TOSInfo& info) {
  const TServerInfo101 server = GetServerInfo(name);
  info.CurrentType = (server.type & server_type::kServerOs) != 0 ? "Server" : "Workstation";
  if (server.platformId == kPlatformNT && server.versionMajor == 4) {
    info.ProductName = "Windows NT 4.0";
  }
}

}  // namespace

TOSInfo GetOSInfo(const std::string& name) {
  TOSInfo info;
  TRegistry registry(TRootKey::LocalMachine);
  if (!registry.RegistryConnect(AddUNCPrefix(name))) {
    throw EOSInfoError("Could not connect to the registry of \"" + name + "\"");
  }
  ReadVersionValues(registry, info);
  ReadClusterValues(registry, name, info);
  ApplyServerInfo(name, info);
  return info;
}

}  // namespace quenlar
