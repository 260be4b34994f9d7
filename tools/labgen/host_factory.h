#pragma once
// Builds the facts of one generated host from its planned role.
#include <string>
#include <vector>

#include "lab/lab_model.h"
#include "labgen/lab_random.h"
#include "labgen/os_profiles.h"
#include "labgen/software_catalog.h"

namespace quenlar {

enum class THostRole { Pdc, Bdc, Workstation, Laptop, Server, ClusterNode, ClusterVirtual };

struct THostPlan {
  THostRole role = THostRole::Workstation;
  std::size_t domain = 0;
  bool virtualMachine = false;
  bool offline = false;
  int cluster = -1;
  std::vector<std::string> roles;  // server roles: dns, dhcp, wins, sql, web, file, print, ras
  std::string name;
  std::uint32_t address = 0;
  const TOsProfile* os = nullptr;
  int year = 2005;        // when the machine was installed
  std::size_t index = 0;  // position in the lab, for unique MAC addresses
};

struct TDomainFacts {
  std::string name, dnsName, controller, organization;
  std::vector<std::string> users;  // accounts that log on to workstations
};

class THostFactory {
 public:
  THostFactory(TLabRandom& random, const TSoftwareCatalog& catalog)
      : random_(random), catalog_(catalog) {}

  TLabHost Build(const THostPlan& plan, const TDomainFacts& domain);

 private:
  void AddHardware(const THostPlan& plan, TLabHost& host);
  void AddProcessors(const THostPlan& plan, TLabHost& host);
  void AddDisks(const THostPlan& plan, TLabHost& host);
  void AddAdapters(const THostPlan& plan, const TDomainFacts& domain, TLabHost& host);
  void AddServices(const THostPlan& plan, TLabHost& host);
  void AddShares(const THostPlan& plan, const TDomainFacts& domain, TLabHost& host);
  void AddSoftware(const THostPlan& plan, TLabHost& host);
  void AddUserAndFaults(const THostPlan& plan, const TDomainFacts& domain, TLabHost& host);

  TLabRandom& random_;
  const TSoftwareCatalog& catalog_;
  std::string vendorStyle_;  // serial style of the chosen model
  bool vmware_ = false;
};

}  // namespace quenlar
