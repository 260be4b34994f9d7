/*
 * Serves network-management server queries from the lab's host facts instead of the network.
 * ServerGetInfo and ServerDiskEnum look up one online host, wait its delay and report from its
 * facts. ServerEnum walks a lab domain's member list with no delay. Server information is built
 * only by InfoOf, so both paths report the same upper-cased name and type bits.
 */
#include "lab/lab_netapi_backend.h"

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

class TLabNetServer final : public TNetServerBackend {
 public:
  explicit TLabNetServer(std::shared_ptr<TLabNetwork> lab) : lab_(std::move(lab)) {}

  // The lookup comes before the delay, so an unknown or offline host fails at once without
  // waiting.
  int ServerGetInfo(const std::string& server, TServerInfo101& info) override {
    auto host = lab_->FindOnlineHost(server);
    if (host == nullptr) return net_error::kBadNetPath;
    LabHostDelay(*host);
    info = InfoOf(*host);
    return net_error::kSuccess;
  }

  int ServerDiskEnum(const std::string& server, std::vector<std::string>& drives) override {
    auto host = lab_->FindOnlineHost(server);
    if (host == nullptr) return net_error::kBadNetPath;
    LabHostDelay(*host);
    // Listing a server's drives needs administrator rights on it, as its admin shares do.
    if (host->faults.adminShareDenied) return net_error::kAccessDenied;
    drives.clear();
    for (const TLabDisk& disk : host->disks) drives.push_back(disk.letter);
    return net_error::kSuccess;
  }

  // Output is cleared only once the domain is found. A typeMask of zero passes no host and yields
  // an empty list. Members the lab cannot find are skipped rather than failing the call.
  int ServerEnum(const std::string& domain, std::uint32_t typeMask,
                 std::vector<TServerInfo101>& servers) override {
    std::shared_ptr<const TLab> lab = lab_->Lab();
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

 private:
  std::shared_ptr<TLabNetwork> lab_;
};

}  // namespace

std::shared_ptr<TNetServerBackend> LabNetServerBackend(std::shared_ptr<TLabNetwork> lab) {
  return std::make_shared<TLabNetServer>(std::move(lab));
}

}  // namespace quenlar
