/*
 * Lists the computers of a lab domain or workgroup for the WinNT directory provider. Each call
 * reads a fresh lab snapshot. For a workgroup, the container asks a lab NetServer backend built
 * over the same lab network.
 */
#include "lab/lab_winnt_backend.h"

#include "lab/lab_netapi_backend.h"
#include "platform/netapi/net_server_backend.h"
#include "platform/netapi/server_info.h"
#include "util/string_utils.h"

namespace quenlar {

namespace {

class TLabWinNTContainer final : public TWinNTContainerBackend {
 public:
  TLabWinNTContainer(std::shared_ptr<TLabNetwork> lab, std::shared_ptr<TNetServerBackend> browser)
      : lab_(std::move(lab)), browser_(std::move(browser)) {}

  std::uint32_t EnumerateComputers(const std::string& name,
                                   std::vector<std::string>& computers) override {
    std::shared_ptr<const TLab> lab = lab_->Lab();
    // An empty name is refused without a lookup. computers is cleared only once a domain is found,
    // so a failed call leaves the caller's list as it was.
    const TLabDomain* domain = name.empty() ? nullptr : lab->FindDomain(name);
    if (domain == nullptr) return ads_result::kNoSuchDomain;
    computers.clear();
    if (domain->kind == TLabDomainKind::Workgroup) {
      // A workgroup keeps no accounts: the provider asks the workgroup's browser instead.
      std::vector<TServerInfo101> servers;
      // Any browser error is reported as an unknown domain. The server names are passed on as the
      // browser gives them, with no upper-casing here.
      if (browser_->ServerEnum(domain->name, server_type::kAll, servers) != net_error::kSuccess) {
        return ads_result::kNoSuchDomain;
      }
      for (const TServerInfo101& server : servers) computers.push_back(server.name);
      return ads_result::kSuccess;
    }
    // The domain's computer accounts exist whether or not the computers are running.
    for (const std::string& member : domain->members) computers.push_back(UpperCase(member));
    return ads_result::kSuccess;
  }

 private:
  std::shared_ptr<TLabNetwork> lab_;
  std::shared_ptr<TNetServerBackend> browser_;
};

}  // namespace

std::shared_ptr<TWinNTContainerBackend> LabWinNTContainerBackend(std::shared_ptr<TLabNetwork> lab) {
  std::shared_ptr<TNetServerBackend> browser = LabNetServerBackend(lab);
  return std::make_shared<TLabWinNTContainer>(std::move(lab), std::move(browser));
}

}  // namespace quenlar
