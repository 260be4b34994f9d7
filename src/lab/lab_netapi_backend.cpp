#include "lab/lab_netapi_backend.h"

#include "lab/current_lab.h"
#include "lab/lab_delay.h"
#include "util/string_utils.h"

namespace quenlar {

namespace {

TServerInfo101 InfoOf(const TLabHost& host) {
  TServerInfo101 info;
  info.platformId = host.server.platformId;
  info.name = UpperCase(host.name);
  info.versionMajor = host.server.versionMajor;
  info.versionMinor = host.server.versionMinor;
  info.type = host.server.type;
  info.comment = host.server.comment;
  return info;
}

}  // namespace

int LabServerGetInfo(const std::string& server, TServerInfo101& info) {
  auto host = FindOnlineLabHost(server);
  if (host == nullptr) return net_error::kBadNetPath;
  LabHostDelay(*host);
  info = InfoOf(*host);
  return net_error::kSuccess;
}

int LabServerDiskEnum(const std::string& server, std::vector<std::string>& drives) {
  auto host = FindOnlineLabHost(server);
  if (host == nullptr) return net_error::kBadNetPath;
  LabHostDelay(*host);
  // Listing a server's drives needs administrator rights on it, as its admin shares do.
  if (host->faults.adminShareDenied) return net_error::kAccessDenied;
  drives.clear();
  for (const TLabDisk& disk : host->disks) drives.push_back(disk.letter);
  return net_error::kSuccess;
}

int LabServerEnum(const std::string& domain, std::uint32_t typeMask,
                  std::vector<TServerInfo101>& servers) {
  std::shared_ptr<const TLab> lab = CurrentLab();
  const std::string& name = domain.empty() ? lab->HomeDomain() : domain;
  const TLabDomain* found = name.empty() ? nullptr : lab->FindDomain(name);
  if (found == nullptr) return net_error::kNoBrowserServersFound;
  servers.clear();
  for (const std::string& member : found->members) {
    const TLabHost* host = lab->FindHost(member);
    // Only running computers announce themselves to the browser.
    if (host == nullptr || !host->online || (host->server.type & typeMask) == 0) continue;
    servers.push_back(InfoOf(*host));
  }
  return net_error::kSuccess;
}

}  // namespace quenlar
