/*
 * Answers NetBIOS name-table queries for lab hosts and hands every other host to the wrapped
 * network backend. A query looks the host up in the lab, waits its delay, then renders the names
 * NamesOf derives from the host's facts as nbtstat-style text, together with the host's address
 * and MAC.
 */
#include "lab/lab_name_table_backend.h"

#include <utility>
#include <vector>

#include "lab/lab_delay.h"
#include "platform/netapi/server_values.h"
#include "platform/network/name_table_text.h"
#include "platform/routing/computer_route.h"
#include "util/string_utils.h"

namespace quenlar {

namespace {

constexpr std::size_t kNetBiosNameLength = 15;

// NetBIOS keeps names in upper case and at most 15 characters long.
std::string NetBiosName(std::string_view name) {
  return UpperCase(name.substr(0, kNetBiosNameLength));
}

// Names come in a fixed order. For example, computer WS1 in domain CORP with user ADMIN, not a
// server, gives WS1<00>, CORP<00> group, WS1<03>, ADMIN<03>, CORP<1E> group. An empty domain drops
// both domain entries.
std::vector<TNetBiosName> NamesOf(const TLabHost& host) {
  const std::string computer = NetBiosName(host.name);
  const std::string domain = NetBiosName(host.domain);
  std::vector<TNetBiosName> names;
  names.push_back({computer, 0x00, false});
  if (!domain.empty()) names.push_back({domain, 0x00, true});
  if ((host.server.type & server_type::kServer) != 0) names.push_back({computer, 0x20, false});
  names.push_back({computer, 0x03, false});
  // A user named as the computer shares its messenger name: a name is registered once.
  const std::string user = NetBiosName(host.user.name);
  if (!user.empty() && user != computer) names.push_back({user, 0x03, false});
  if (!domain.empty()) names.push_back({domain, 0x1E, true});
  return names;
}

class TLabNameTable final : public TNameTableBackend {
 public:
  TLabNameTable(std::shared_ptr<TLabNetwork> lab, std::shared_ptr<TNameTableBackend> network)
      : lab_(std::move(lab)), network_(std::move(network)) {}

  // The text is cleared first, so every failure leaves it empty. The delay is waited before the
  // online check, so an offline host is slow too.
  int NameTable(const std::string& host, std::string& text) override {
    text.clear();
    std::shared_ptr<const TLabHost> found = lab_->FindHost(host);
    if (found == nullptr) return network_->NameTable(host, text);
    LabHostDelay(*found);
    if (!found->online) return kErrorBadNetPath;
    text = NbtstatTableText(found->address, NamesOf(*found), found->mac);
    return 0;
  }

 private:
  std::shared_ptr<TLabNetwork> lab_;
  std::shared_ptr<TNameTableBackend> network_;
};

}  // namespace

std::shared_ptr<TNameTableBackend> LabNameTableBackend(std::shared_ptr<TLabNetwork> lab,
                                                       std::shared_ptr<TNameTableBackend> network) {
  return std::make_shared<TLabNameTable>(std::move(lab), std::move(network));
}

}  // namespace quenlar
