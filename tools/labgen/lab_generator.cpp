/*
 * Generates a synthetic network lab from the options and writes it to disk. GenerateLab validates
 * the counts, derives domain names and unique name prefixes, then runs PlanHosts, ChooseSystems
 * and NameAndAddress over one shared vector of THostPlan. Next it builds each domain's accounts
 * with BuildDomain and turns every plan into a host through THostFactory. Cluster facts are added
 * last, once every node name is known. Each stage draws from its own TLabRandom forked from the
 * seed, and planning and system choice share one stream in a fixed order. WriteGeneratedLab writes
 * the lab plus one LDIF file per domain.
 */
#include "labgen/lab_generator.h"

#include <algorithm>
#include <fstream>
#include <set>
#include <stdexcept>

#include "lab/lab.h"
#include "lab/lab_directory_ldif.h"
#include "lab/lab_limits.h"
#include "lab/lab_text.h"
#include "lab/lab_writer.h"
#include "labgen/host_factory.h"
#include "labgen/lab_random.h"
#include "labgen/os_profiles.h"
#include "labgen/software_catalog.h"
#include "util/string_utils.h"

namespace quenlar {

namespace {

// Upper bound on options.domains, checked in GenerateLab before any work is done.
constexpr std::size_t kMaxDomains = 100;

// Default domain names, used for index i when options.domainNames has no entry there; past these,
// names become DOMAIN<i+1>.
const char* const kDomainNames[] = {"CORP",   "SALES", "RESEARCH", "FINANCE",  "PLANT",
                                    "HARBOR", "NORTH", "SOUTH",    "LOGISTICS"};
// Logons are built from the first letter of one of these plus a last name, e.g. Anna Bauer gives
// "abauer".
const char* const kFirstNames[] = {"Anna",  "Ben",    "Carla", "David",  "Elena",  "Frank",
                                   "Greta", "Henry",  "Irene", "Jonas",  "Karin",  "Lukas",
                                   "Maria", "Nils",   "Olga",  "Peter",  "Rosa",   "Stefan",
                                   "Tanja", "Ulrich", "Vera",  "Walter", "Yvonne", "Zoran"};
const char* const kLastNames[] = {"Adler",   "Bauer",    "Conrad", "Dietz",   "Eckert", "Fischer",
                                  "Graf",    "Hoffmann", "Jansen", "Keller",  "Lang",   "Meyer",
                                  "Neumann", "Otto",     "Peters", "Richter", "Schulz", "Thiel",
                                  "Vogel",   "Wagner",   "Weber",  "Zimmer"};
// Each department becomes a domain group, and also serves as a user's description and second
// group.
const char* const kDepartments[] = {"Accounting", "Engineering", "Sales", "Support", "Management"};

// Per-domain bookkeeping during planning: quota is the domain's target host count and used counts
// the plans added so far. The next* counters number names per role, and addressCount indexes the
// domain's next address.
struct TDomainPlan {
  std::string name, prefix;
  std::size_t quota = 0, used = 0;
  std::size_t nextWorkstation = 1, nextLaptop = 1, nextServer = 1, nextController = 1;
  std::size_t addressCount = 0;
};

// User-supplied names come first, uppercased and checked with IsLabComputerName; later indices use
// the defaults, then DOMAIN<i+1>.
std::vector<std::string> DomainNames(const TLabGeneratorOptions& options, std::size_t count) {
  std::vector<std::string> names;
  std::set<std::string> seen;
  for (std::size_t i = 0; i < count; ++i) {
    std::string name;
    if (i < options.domainNames.size()) {
      name = UpperCase(options.domainNames[i]);
      if (!IsLabComputerName(name)) {
        throw std::invalid_argument("\"" + options.domainNames[i] + "\" is not a domain name");
      }
    } else if (i < std::size(kDomainNames)) {
      name = kDomainNames[i];
    } else {
      name = "DOMAIN" + std::to_string(i + 1);
    }
    // On a duplicate, the name keeps up to 12 characters and gets i+1 appended, e.g. a second
    // "CORP" at index 1 becomes "CORP2".
    if (!seen.insert(name).second) {
      name = name.substr(0, 12) + std::to_string(i + 1);
      seen.insert(name);
    }
    names.push_back(name);
  }
  return names;
}

// Three-letter name prefixes, unique within the lab.
std::vector<std::string> Prefixes(const std::vector<std::string>& names) {
  std::vector<std::string> prefixes;
  std::set<std::string> seen;
  for (std::size_t i = 0; i < names.size(); ++i) {
    // Names shorter than three characters keep their whole length here.
    std::string prefix = names[i].substr(0, 3);
    // On a clash, the prefix becomes first letter, domain index and a letter from A to Z, e.g.
    // "CORE" at index 1 after "CORP" gives "C1A"; n grows until the prefix is unused.
    for (int n = 0; !seen.insert(prefix).second; ++n) {
      prefix = names[i].substr(0, 1) + std::to_string(i) +
               std::string(1, static_cast<char>('A' + n % 26));
    }
    prefixes.push_back(prefix);
  }
  return prefixes;
}

// Keeps profiles with a nonzero weight for the role, at least minVersion, and enterprise when
// asked. Enterprise picks are uniform, others follow the profile weights. Callers rely on at least
// one profile qualifying.
const TOsProfile* PickOs(TLabRandom& random, bool server, bool enterprise, int minVersion) {
  std::vector<const TOsProfile*> candidates;
  std::vector<int> weights;
  for (const TOsProfile& os : OsProfiles()) {
    int weight = server ? os.serverWeight : os.workstationWeight;
    if (weight == 0 || os.Version() < minVersion || (enterprise && !os.enterprise)) continue;
    candidates.push_back(&os);
    weights.push_back(enterprise ? 1 : weight);
  }
  return candidates[random.Weighted(weights)];
}

// Zero-pads on the left, e.g. Number(7, 3) gives "007"; longer values are left as they are.
std::string Number(std::size_t value, int width) {
  std::string text = std::to_string(value);
  while (static_cast<int>(text.size()) < width) text.insert(text.begin(), '0');
  return text;
}

// Fixes each host's role, domain, cluster, VM and offline flags, in a deterministic order of
// random draws.
std::vector<THostPlan> PlanHosts(const TLabGeneratorOptions& options,
                                 std::vector<TDomainPlan>& domains, TLabRandom& random) {
  std::vector<THostPlan> plans;
  std::size_t count = domains.size();
  for (std::size_t d = 0; d < count; ++d) {
    // Hosts are split evenly and the first hosts % count domains take one extra, e.g. 10 hosts
    // over 3 domains gives quotas 4, 3, 3.
    domains[d].quota = options.hosts / count + (d < options.hosts % count ? 1 : 0);
  }
  auto add = [&](THostRole role, std::size_t domain) -> THostPlan& {
    THostPlan plan;
    plan.role = role;
    plan.domain = domain;
    plans.push_back(plan);
    ++domains[domain].used;
    return plans.back();
  };
  for (std::size_t d = 0; d < count; ++d) {
    add(THostRole::Pdc, d);
    // b runs 50, 500, 5000, so a domain gets one backup controller at quota 50 and a second at
    // 500.
    for (std::size_t b = 50; b <= domains[d].quota && b <= 1000; b *= 10) add(THostRole::Bdc, d);
  }
  // No clusters under 10 hosts, one up to 599 hosts, then hosts / 300, e.g. 900 hosts gives 3,
  // spread round-robin over the domains.
  std::size_t clusters = options.hosts >= 10 ? std::max<std::size_t>(1, options.hosts / 300) : 0;
  for (std::size_t c = 0; c < clusters; ++c) {
    std::size_t d = c % count;
    // The 25% draw for a third node is only taken at 100 hosts or more, since && short-circuits.
    std::size_t nodes = options.hosts >= 100 && random.Chance(0.25) ? 3 : 2;
    for (std::size_t n = 0; n < nodes; ++n)
      add(THostRole::ClusterNode, d).cluster = static_cast<int>(c);
    // Each cluster also gets one ClusterVirtual plan, which stands for the cluster's own name.
    add(THostRole::ClusterVirtual, d).cluster = static_cast<int>(c);
  }
  while (plans.size() < options.hosts) {
    // The domain furthest below its share takes the next host.
    std::size_t d = 0;
    for (std::size_t k = 1; k < count; ++k) {
      // The min keeps the unsigned difference from wrapping when controllers or clusters pushed
      // used past quota. Ties keep the lower index, e.g. quotas 4, 3 with used 2, 3 give remaining
      // 2, 0, so domain 0 wins.
      if (domains[k].quota - std::min(domains[k].quota, domains[k].used) >
          domains[d].quota - std::min(domains[d].quota, domains[d].used)) {
        d = k;
      }
    }
    // 15% servers; the rest split 25% laptops and 75% workstations. Servers are virtual 35% of the
    // time, other machines 3%.
    bool server = random.Chance(0.15);
    THostPlan& plan =
        add(server ? THostRole::Server
                   : (random.Chance(0.25) ? THostRole::Laptop : THostRole::Workstation),
            d);
    plan.virtualMachine = server ? random.Chance(0.35) : random.Chance(0.03);
  }
  // Every network of some size shows each kind of machine at least once.
  auto has = [&](auto predicate) { return std::any_of(plans.begin(), plans.end(), predicate); };
  // From six hosts up, the first physical workstation becomes a laptop if none was drawn. If no
  // plan is virtual, the first server, or failing that the first workstation, is made virtual.
  if (options.hosts >= 6) {
    if (!has([](const THostPlan& p) { return p.role == THostRole::Laptop; })) {
      for (THostPlan& p : plans) {
        if (p.role == THostRole::Workstation && !p.virtualMachine) {
          p.role = THostRole::Laptop;
          break;
        }
      }
    }
    if (!has([](const THostPlan& p) { return p.virtualMachine; })) {
      for (auto role : {THostRole::Server, THostRole::Workstation}) {
        auto it = std::find_if(plans.begin(), plans.end(),
                               [&](const THostPlan& p) { return p.role == role; });
        if (it != plans.end()) {
          it->virtualMachine = true;
          break;
        }
      }
    }
  }
  // About one machine in ten is switched off; never a controller or a cluster member.
  std::vector<std::size_t> candidates;
  // Only ordinary workstations, laptops and servers may be switched off.
  for (std::size_t i = 0; i < plans.size(); ++i) {
    THostRole role = plans[i].role;
    if (role == THostRole::Workstation || role == THostRole::Laptop || role == THostRole::Server) {
      candidates.push_back(i);
    }
  }
  // (hosts + 5) / 10 rounds to the nearest tenth, e.g. 14 hosts give 1 and 15 give 2. From five
  // hosts up at least one is offline, limited by the candidates available.
  std::size_t offline = (options.hosts + 5) / 10;
  if (options.hosts >= 5) offline = std::max<std::size_t>(offline, 1);
  for (std::size_t i = 0; i < offline && !candidates.empty(); ++i) {
    std::size_t pick = random.Below(candidates.size());
    plans[candidates[pick]].offline = true;
    // Removing the pick keeps any host from being chosen twice.
    candidates.erase(candidates.begin() + static_cast<std::ptrdiff_t>(pick));
  }
  return plans;
}

// Must run after PlanHosts on the same stream, because plan.cluster and plan.virtualMachine steer
// the choices.
void ChooseSystems(std::vector<THostPlan>& plans, TLabRandom& random) {
  std::vector<const TOsProfile*> clusterOs;
  std::vector<int> clusterYear;
  for (THostPlan& plan : plans) {
    switch (plan.role) {
      case THostRole::Pdc:
      case THostRole::Bdc:
        plan.os = PickOs(random, true, false, 40);
        plan.roles = {"dns"};
        // A version-40 controller gets "wins" in place of "dns"; a primary controller adds "dhcp"
        // half the time.
        if (plan.os->Version() == 40) plan.roles = {"wins"};
        if (plan.role == THostRole::Pdc && random.Chance(0.5)) plan.roles.push_back("dhcp");
        break;
      case THostRole::ClusterNode:
      case THostRole::ClusterVirtual: {
        // Every member of a cluster shares one enterprise OS of version 50 or later and one
        // install year, both drawn when its first member is seen.
        auto c = static_cast<std::size_t>(plan.cluster);
        if (clusterOs.size() <= c) {
          clusterOs.resize(c + 1, nullptr);
          clusterYear.resize(c + 1, 0);
        }
        if (clusterOs[c] == nullptr) {
          clusterOs[c] = PickOs(random, true, true, 50);
          clusterYear[c] =
              static_cast<int>(random.Between(clusterOs[c]->firstYear, clusterOs[c]->lastYear));
        }
        plan.os = clusterOs[c];
        plan.year = clusterYear[c];
        plan.roles = {random.Chance(0.5) ? "file" : "sql"};
        // continue skips the common year draw below, so the cluster's shared year stands.
        continue;
      }
      case THostRole::Server: {
        plan.os = PickOs(random, true, false, plan.virtualMachine ? 50 : 40);
        static const std::vector<std::string> kRoles = {"file", "print", "sql", "web", "app"};
        // Weights 4, 2, 2, 2, 3 out of 13 favour file servers; "app" adds no role.
        std::string role = kRoles[random.Weighted({4, 2, 2, 2, 3})];
        if (role != "app") plan.roles.push_back(role);
        if (random.Chance(0.05)) plan.roles.push_back("ras");
        break;
      }
      case THostRole::Laptop:
        // Laptops and virtual workstations need version 51; virtual servers need 50.
        plan.os = PickOs(random, false, false, 51);
        break;
      case THostRole::Workstation:
        plan.os = PickOs(random, false, false, plan.virtualMachine ? 51 : 40);
        break;
    }
    // Install year drawn from the chosen profile's firstYear to lastYear.
    plan.year = static_cast<int>(random.Between(plan.os->firstYear, plan.os->lastYear));
  }
}

// Sets each plan's index, name and address. Per-domain counters give names like "COR-WS0001" or
// "COR-DC01", and controllers are numbered in plan order, so the primary comes first.
void NameAndAddress(std::vector<THostPlan>& plans, std::vector<TDomainPlan>& domains) {
  std::vector<int> clusterNodeCount;
  for (std::size_t i = 0; i < plans.size(); ++i) {
    THostPlan& plan = plans[i];
    TDomainPlan& domain = domains[plan.domain];
    plan.index = i;
    const std::string& p = domain.prefix;
    switch (plan.role) {
      case THostRole::Pdc:
      case THostRole::Bdc:
        plan.name = p + "-DC" + Number(domain.nextController++, 2);
        break;
      case THostRole::Server:
        plan.name = p + "-SRV" + Number(domain.nextServer++, 3);
        break;
      case THostRole::Workstation:
        plan.name = p + "-WS" + Number(domain.nextWorkstation++, 4);
        break;
      case THostRole::Laptop:
        plan.name = p + "-LT" + Number(domain.nextLaptop++, 4);
        break;
      case THostRole::ClusterNode: {
        auto c = static_cast<std::size_t>(plan.cluster);
        if (clusterNodeCount.size() <= c) clusterNodeCount.resize(c + 1, 0);
        // Nodes are named "COR-CLUS01N1", "COR-CLUS01N2"; clusterNodeCount counts per cluster
        // index across the lab.
        plan.name = p + "-CLUS" + Number(c + 1, 2) + "N" + std::to_string(++clusterNodeCount[c]);
        break;
      }
      case THostRole::ClusterVirtual:
        // The virtual entry takes the bare cluster name, which GenerateLab reuses for
        // TLabCluster::name.
        plan.name = p + "-CLUS" + Number(static_cast<std::size_t>(plan.cluster) + 1, 2);
        break;
    }
    // 127.(1 + domain + domains × block).x.(2..254): one /24 per 253 hosts, gateway at .1.
    std::size_t k = domain.addressCount++;
    // For the k-th host of domain d: k = 0 gives 127.(1+d).0.2 and k = 253 gives 127.(1+d).1.2.
    // After 253 × 256 hosts the second octet moves on by the domain count, so domains never share
    // a /16.
    std::size_t block = k / (253 * 256);
    std::size_t second = 1 + plan.domain + domains.size() * block;
    if (second > 254) throw std::invalid_argument("too many hosts for the lab's address space");
    plan.address = (127u << 24) | (static_cast<std::uint32_t>(second) << 16) |
                   (static_cast<std::uint32_t>((k / 253) % 256) << 8) |
                   static_cast<std::uint32_t>(2 + k % 253);
  }
}

TLabDomain BuildDomain(const TDomainPlan& plan, const std::vector<THostPlan>& hosts,
                       std::size_t domainIndex, TLabRandom& random, TDomainFacts& facts) {
  TLabDomain domain;
  domain.name = plan.name;
  domain.dnsName = LowerCase(plan.name) + ".lab";
  domain.comment = "Generated domain";
  for (const THostPlan& host : hosts) {
    if (host.domain == domainIndex && host.role == THostRole::Pdc) domain.controller = host.name;
  }
  for (const char* group :
       {"Administrators", "Domain Admins", "Domain Computers", "Domain Controllers",
        "Domain Guests", "Domain Users", "Print Operators", "Server Operators", "Users"}) {
    domain.groups.push_back(TLabGroup{group, ""});
  }
  for (const char* department : kDepartments) domain.groups.push_back(TLabGroup{department, ""});
  // Passwords are "Lab-" plus eight hex digits from the domain stream.
  auto password = [&] {
    static const char kHex[] = "0123456789abcdef";
    std::string text = "Lab-";
    for (int i = 0; i < 8; ++i) text += kHex[random.Below(16)];
    return text;
  };
  domain.accounts.push_back(TLabAccount{"Administrator",
                                        "",
                                        "Built-in account for administering the computer/domain",
                                        password(),
                                        {"Administrators", "Domain Admins", "Domain Users"},
                                        false});
  domain.accounts.push_back(TLabAccount{"Guest",
                                        "",
                                        "Built-in account for guest access to the computer/domain",
                                        "",
                                        {"Domain Guests"},
                                        true});
  // Members counts every plan in the domain, so each host has about one user and a domain has at
  // least three.
  std::size_t members = static_cast<std::size_t>(std::count_if(
      hosts.begin(), hosts.end(), [&](const THostPlan& h) { return h.domain == domainIndex; }));
  std::size_t wanted = std::max<std::size_t>(3, members);
  std::set<std::string> used = {"ADMINISTRATOR", "GUEST"};
  for (std::size_t i = 0; i < wanted; ++i) {
    std::string first = kFirstNames[random.Below(std::size(kFirstNames))];
    std::string last = kLastNames[random.Below(std::size(kLastNames))];
    std::string name = LowerCase(first.substr(0, 1) + last);
    // Logons are compared in upper case; a repeat gets a suffix from 2 up, e.g. a second "abauer"
    // becomes "abauer2".
    for (int n = 2; !used.insert(UpperCase(name)).second; ++n) {
      name = LowerCase(first.substr(0, 1) + last) + std::to_string(n);
    }
    std::string department = kDepartments[random.Below(std::size(kDepartments))];
    domain.accounts.push_back(TLabAccount{name,
                                          first + " " + last,
                                          department,
                                          password(),
                                          {"Domain Users", department},
                                          random.Chance(0.03)});
    // Disabled accounts (3%) stay in the directory but are left out of facts.users.
    if (!domain.accounts.back().disabled) facts.users.push_back(name);
  }
  facts.name = domain.name;
  facts.dnsName = domain.dnsName;
  facts.controller = domain.controller;
  return domain;
}

}  // namespace

// Throws std::invalid_argument on zero hosts, too many hosts or too many domains, and when the
// address space runs out.
TGeneratedLab GenerateLab(const TLabGeneratorOptions& options) {
  if (options.hosts == 0) throw std::invalid_argument("a lab needs at least one host");
  if (options.hosts > kLabMaxHosts) {
    throw std::invalid_argument("at most " + std::to_string(kLabMaxHosts) + " hosts");
  }
  if (options.domains > kMaxDomains) {
    throw std::invalid_argument("at most " + std::to_string(kMaxDomains) + " domains");
  }
  // Without an explicit count, one domain per 300 hosts plus one, at most 8, e.g. 650 hosts gives
  // 3; never more domains than hosts.
  std::size_t count =
      options.domains != 0 ? options.domains : std::min<std::size_t>(8, options.hosts / 300 + 1);
  count = std::min(count, options.hosts);

  TLabRandom root(options.seed);
  TLabRandom planRandom = root.Fork(1);
  TLabRandom catalogRandom = root.Fork(2);
  TLabRandom domainRandom = root.Fork(3);
  TLabRandom hostRandom = root.Fork(4);

  std::vector<std::string> names = DomainNames(options, count);
  std::vector<std::string> prefixes = Prefixes(names);
  std::vector<TDomainPlan> domainPlans(count);
  for (std::size_t d = 0; d < count; ++d) {
    domainPlans[d].name = names[d];
    domainPlans[d].prefix = prefixes[d];
  }
  std::vector<THostPlan> plans = PlanHosts(options, domainPlans, planRandom);
  ChooseSystems(plans, planRandom);
  NameAndAddress(plans, domainPlans);

  TGeneratedLab lab;
  std::vector<TDomainFacts> facts(count);
  // Organization comes from the first domain name, e.g. "CORP" gives "Corp Industries", and is
  // shared by all domains.
  std::string organization = names[0].substr(0, 1) + LowerCase(names[0].substr(1)) + " Industries";
  for (std::size_t d = 0; d < count; ++d) {
    lab.domains.push_back(BuildDomain(domainPlans[d], plans, d, domainRandom, facts[d]));
    facts[d].organization = organization;
  }

  TSoftwareCatalog catalog = BuildSoftwareCatalog(catalogRandom, options.softwareTitles);
  THostFactory factory(hostRandom, catalog);
  // Per cluster index, the names of its ClusterNode hosts in plan order; the virtual entry is not
  // listed.
  std::vector<std::vector<std::string>> clusterNodes;
  for (const THostPlan& plan : plans) {
    lab.hosts.push_back(factory.Build(plan, facts[plan.domain]));
    if (plan.role == THostRole::ClusterNode) {
      auto c = static_cast<std::size_t>(plan.cluster);
      if (clusterNodes.size() <= c) clusterNodes.resize(c + 1);
      clusterNodes[c].push_back(plan.name);
    }
  }
  // Cluster facts need every node's name, so they are filled once all hosts exist.
  for (std::size_t i = 0; i < plans.size(); ++i) {
    const THostPlan& plan = plans[i];
    if (plan.cluster < 0) continue;
    auto c = static_cast<std::size_t>(plan.cluster);
    // lab.hosts[i] matches plans[i] because the loop above pushed exactly one host per plan, in
    // order.
    TLabCluster& cluster = lab.hosts[i].cluster;
    cluster.member = true;
    cluster.nodes = clusterNodes[c];
    cluster.isVirtual = plan.role == THostRole::ClusterVirtual;
    cluster.name = domainPlans[plan.domain].prefix + "-CLUS" + Number(c + 1, 2);
  }
  return lab;
}

// The comment records the generating options as a command line, including domain names joined by
// commas.
void WriteGeneratedLab(const std::filesystem::path& directory, const TGeneratedLab& lab,
                       const TLabGeneratorOptions& options) {
  std::string comment = "quenlar-labgen --hosts " + std::to_string(options.hosts) + " --seed " +
                        std::to_string(options.seed);
  if (options.domains != 0) comment += " --domains " + std::to_string(options.domains);
  if (!options.domainNames.empty()) {
    comment += " --domain-names ";
    for (std::size_t i = 0; i < options.domainNames.size(); ++i) {
      comment += (i == 0 ? "" : ",") + options.domainNames[i];
    }
  }
  // This computer joins the first domain, so an empty domain name browses a real list.
  const std::string home = lab.domains.empty() ? std::string() : lab.domains.front().name;
  WriteLab(directory, "Generated network", comment, lab.domains, lab.hosts, home);
  // The domains' directories, for quenlar-labdir to load.
  const TLab model(directory, lab.domains, lab.hosts, home);
  // Only entries of kind Domain get an LDIF file.
  for (const TLabDomain& domain : model.Domains()) {
    if (domain.kind != TLabDomainKind::Domain) continue;
    std::filesystem::path file = directory / "domains" / (domain.name + ".ldif");
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << LabDomainLdif(model, domain);
    // Closing before the check lets a failed flush surface as an error.
    out.close();
    if (!out) throw std::runtime_error("cannot write " + file.string());
  }
}

}  // namespace quenlar
