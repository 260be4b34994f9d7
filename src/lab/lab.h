#pragma once
// A loaded lab: its domains and hosts with lookups by name (letter case ignored) and address.
// A TLab is immutable once built, so threads share it freely.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "lab/lab_model.h"

namespace quenlar {

class TLab {
 public:
  TLab() = default;
  // Indexes the hosts and domains and fills each domain's members. Raises ELabError on a name
  // or address given twice; cross-file checks with line numbers are the loader's.
  // `homeDomain` is the domain this computer belongs to as the lab names it (may be empty).
  TLab(std::filesystem::path directory, std::vector<TLabDomain> domains,
       std::vector<TLabHost> hosts, std::string homeDomain = {});

  const std::filesystem::path& Directory() const { return directory_; }
  const std::vector<TLabHost>& Hosts() const { return hosts_; }        // sorted by name
  const std::vector<TLabDomain>& Domains() const { return domains_; }  // sorted by name
  // This computer's own domain in the lab's terms: what an empty domain name means to the
  // browse list. Empty when the lab names none.
  const std::string& HomeDomain() const { return homeDomain_; }

  // nullptr when the lab has no such host or domain.
  const TLabHost* FindHost(std::string_view name) const;
  const TLabHost* FindHostByAddress(std::uint32_t address) const;
  const TLabHost* FindHostByAddress(std::string_view dottedAddress) const;
  const TLabDomain* FindDomain(std::string_view name) const;

 private:
  std::filesystem::path directory_;
  std::vector<TLabDomain> domains_;
  std::vector<TLabHost> hosts_;
  std::string homeDomain_;
  std::unordered_map<std::string, std::size_t> hostsByName_;  // upper-case name
  std::unordered_map<std::uint32_t, std::size_t> hostsByAddress_;
  std::unordered_map<std::string, std::size_t> domainsByName_;
};

}  // namespace quenlar
