/*
 * Builds the lab's lookup indexes once and answers name and address queries from them. The
 * constructor sorts hosts and domains by name, then records each one's vector position in hash
 * maps keyed by upper-case name or by address. The lookups return pointers into those sorted
 * vectors, which nothing changes after construction.
 */
#include "lab/lab.h"

#include <algorithm>

#include "lab/lab_error.h"
#include "lab/lab_text.h"
#include "util/string_utils.h"

namespace quenlar {

bool TLabFaults::Hostile(std::string_view flag) const {
  // True when any listed flag matches `flag` under SameText; an empty list is never hostile.
  return std::any_of(hostile.begin(), hostile.end(),
                     [&](const std::string& item) { return SameText(item, flag); });
}

TLab::TLab(std::filesystem::path directory, std::vector<TLabDomain> domains,
           std::vector<TLabHost> hosts, std::string homeDomain)
    : directory_(std::move(directory)),
      domains_(std::move(domains)),
      hosts_(std::move(hosts)),
      homeDomain_(std::move(homeDomain)) {
  auto byName = [](const auto& a, const auto& b) { return CompareText(a.name, b.name) < 0; };
  // Sorting must come before indexing, because the maps store vector positions.
  std::sort(hosts_.begin(), hosts_.end(), byName);
  std::sort(domains_.begin(), domains_.end(), byName);
  for (std::size_t i = 0; i < domains_.size(); ++i) {
    if (!domainsByName_.emplace(UpperCase(domains_[i].name), i).second) {
      throw ELabError(domains_[i].file, 0, "[Domain] name",
                      "domain " + domains_[i].name + " is described twice");
    }
    domains_[i].members.clear();
  }
  for (std::size_t i = 0; i < hosts_.size(); ++i) {
    const TLabHost& host = hosts_[i];
    if (!hostsByName_.emplace(UpperCase(host.name), i).second) {
      throw ELabError(host.file, 0, "[Host] name", "host " + host.name + " is described twice");
    }
    // On a clash, the message names the host that took the address first, which is the earlier one
    // in name order.
    auto [it, inserted] = hostsByAddress_.emplace(host.address, i);
    if (!inserted) {
      throw ELabError(
          host.file, 0, "[Host] address",
          FormatLabAddress(host.address) + " is also the address of " + hosts_[it->second].name);
    }
    // A host whose domain is not in the lab joins no member list. Because hosts are visited in
    // sorted order, each members list comes out in host-name order.
    auto domain = domainsByName_.find(UpperCase(host.domain));
    if (domain != domainsByName_.end()) domains_[domain->second].members.push_back(host.name);
  }
}

const TLabHost* TLab::FindHost(std::string_view name) const {
  auto it = hostsByName_.find(UpperCase(name));
  return it == hostsByName_.end() ? nullptr : &hosts_[it->second];
}

const TLabHost* TLab::FindHostByAddress(std::uint32_t address) const {
  auto it = hostsByAddress_.find(address);
  return it == hostsByAddress_.end() ? nullptr : &hosts_[it->second];
}

const TLabHost* TLab::FindHostByAddress(std::string_view dottedAddress) const {
  std::uint32_t address = 0;
  // Text that does not parse as a dotted address finds nothing.
  if (!ParseLabAddress(dottedAddress, address)) return nullptr;
  return FindHostByAddress(address);
}

const TLabDomain* TLab::FindDomain(std::string_view name) const {
  auto it = domainsByName_.find(UpperCase(name));
  return it == domainsByName_.end() ? nullptr : &domains_[it->second];
}

}  // namespace quenlar
