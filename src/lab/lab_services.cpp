/*
 * Answers the lab's service questions from a host's facts: the implied cluster service, the
 * Windows service type, and lookup by name. FindLabService searches the listed services first,
 * then the implied one, which exists only for cluster members that do not list ClusSvc.
 */
#include "lab/lab_services.h"

#include <algorithm>

#include "util/string_utils.h"

namespace quenlar {

namespace {

constexpr std::string_view kClusterService = "ClusSvc";

}  // namespace

std::optional<TLabService> LabImpliedClusterService(const TLabHost& host) {
  if (!host.cluster.member) return std::nullopt;
  const bool listed = std::any_of(
      host.services.begin(), host.services.end(),
      [](const TLabService& service) { return SameText(service.name, kClusterService); });
  if (listed) return std::nullopt;
  TLabService service;
  service.name = kClusterService;
  service.displayName = "Cluster Service";
  service.path = "%SystemRoot%\\Cluster\\clussvc.exe";
  service.account = "LocalSystem";
  service.state = TLabServiceState::Running;
  service.startMode = TLabStartMode::Auto;
  return service;
}

std::uint32_t LabServiceType(const TLabService& service) {
  // Boot and System start modes count as kernel drivers whatever the path.
  if (service.startMode == TLabStartMode::Boot || service.startMode == TLabStartMode::System) {
    return 1;
  }
  // For example, "%SystemRoot%\System32\svchost.exe -k netsvcs" gives 0x20; any path without
  // svchost.exe gives 0x10.
  return LowerCase(service.path).find("svchost.exe") != std::string::npos ? 0x20 : 0x10;
}

std::optional<TLabService> FindLabService(const TLabHost& host, std::string_view name) {
  for (const TLabService& service : host.services) {
    if (SameText(service.name, name)) return service;
  }
  std::optional<TLabService> implied = LabImpliedClusterService(host);
  if (implied && SameText(implied->name, name)) return implied;
  return std::nullopt;
}

}  // namespace quenlar
