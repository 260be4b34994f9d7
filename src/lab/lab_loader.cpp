/*
 * Loads a lab folder into a TLab: the folder path is made canonical, lab.ini is read, then every
 * domain file and every host file is read in name order. Side entries are checked against those
 * files: a .ldif needs a domain of kind domain with the same stem, and a .d folder needs a host
 * file with the same stem. CheckCrossReferences then checks names, addresses, domains, clusters
 * and controllers across files, and the home domain is matched last against the loaded domains.
 * Faults found after reading have no line in the model, so FailAt reads the file again to find it.
 */
#include "lab/lab_loader.h"

#include <algorithm>
#include <system_error>
#include <unordered_map>
#include <unordered_set>

#include "lab/domain_reader.h"
#include "lab/host_reader.h"
#include "lab/lab_error.h"
#include "lab/lab_fields.h"
#include "lab/lab_ini.h"
#include "lab/lab_limits.h"
#include "lab/lab_text.h"
#include "util/string_utils.h"

namespace quenlar {

namespace {

namespace fs = std::filesystem;

// Only the error path needs a line number the model does not keep: read the file again.
int LineOf(const fs::path& file, std::string_view section, std::string_view key) {
  try {
    TLabIniFile ini = ReadLabIni(file, true);
    for (const TLabIniSection& candidate : ini.sections) {
      if (!SameText(candidate.name, section)) continue;
      for (const TLabIniEntry& entry : candidate.entries) {
        if (SameText(entry.key, key)) return entry.line;
      }
      return candidate.line;
    }
  } catch (const ELabError&) {
  }
  return 0;
}

[[noreturn]] void FailAt(const fs::path& file, std::string_view section, std::string_view key,
                         const std::string& problem) {
  throw ELabError(file, LineOf(file, section, key),
                  "[" + std::string(section) + "] " + std::string(key), problem);
}

// The line is kept because home_domain is checked only after the domain files are read.
struct TLabIniFacts {
  std::string homeDomain;
  int homeDomainLine = 0;
};

TLabIniFacts ReadLabIniFile(const fs::path& file) {
  TLabIniFile ini = ReadLabIni(file);
  bool haveLab = false;
  TLabIniFacts facts;
  for (const TLabIniSection& section : ini.sections) {
    // Exactly one section may appear, and it must be [Lab]; a second [Lab] or any other section
    // fails at its own line.
    if (!SameText(section.name, "Lab") || haveLab) {
      throw ELabError(file, section.line, "[" + section.name + "]",
                      haveLab ? "section given twice" : "unknown section (expected [Lab])");
    }
    haveLab = true;
    TLabFields fields(file, section);
    // A range of min = max accepts only the current format number.
    fields.RequiredInteger("format", kLabFormatVersion, kLabFormatVersion);
    // The name and comment are read only so that Finish accepts them; their values are dropped.
    fields.Text("name", 256);
    fields.Text("comment");
    facts.homeDomainLine = fields.Line("home_domain");
    facts.homeDomain = fields.Text("home_domain", 256);
    if (!facts.homeDomain.empty() && !IsLabComputerName(facts.homeDomain)) {
      fields.Fail("home_domain", "not a domain or workgroup name");
    }
    fields.Finish();
  }
  if (!haveLab) throw ELabError(file, 0, "[Lab]", "missing section");
  return facts;
}

// The home domain as its domain file spells it; it must be a domain or workgroup of the lab.
std::string CheckHomeDomain(const fs::path& file, const TLabIniFacts& facts,
                            const std::vector<TLabDomain>& domains) {
  // The returned spelling is the domain file's: "demo" in lab.ini with "DEMO" in the domain file
  // gives "DEMO".
  if (facts.homeDomain.empty()) return {};
  for (const TLabDomain& domain : domains) {
    if (SameText(domain.name, facts.homeDomain)) return domain.name;
  }
  throw ELabError(file, facts.homeDomainLine, "[Lab] home_domain",
                  facts.homeDomain + " is not a domain or workgroup of the lab (domains/" +
                      facts.homeDomain + ".ini)");
}

// The entries of a lab folder in name order, so the first fault reported is always the same.
std::vector<fs::directory_entry> FolderEntries(const fs::path& folder) {
  std::error_code error;
  auto status = fs::symlink_status(folder, error);
  // A linked folder is refused, because symlink_status does not follow it.
  if (error || !fs::is_directory(status)) {
    throw ELabError(folder, 0, "", "missing folder (or a link, which is refused)");
  }
  std::vector<fs::directory_entry> entries;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
    // Names starting with "." are skipped before counting, so they never count toward the limit.
    if (entry.path().filename().string().starts_with(".")) continue;
    entries.push_back(entry);
    // Twice the host limit leaves room for each host's .ini file and .d folder. The count is
    // checked while iterating, so a huge folder stops before sorting.
    if (entries.size() > 2 * kLabMaxHosts) {
      throw ELabError(folder, 0, "", "more than " + std::to_string(kLabMaxHosts) + " hosts");
    }
  }
  // Sorting by file name makes both the reading order and the first reported fault independent of
  // the directory's own order.
  std::sort(entries.begin(), entries.end(),
            [](const auto& a, const auto& b) { return a.path().filename() < b.path().filename(); });
  return entries;
}

bool IsIniFile(const fs::directory_entry& entry) {
  std::error_code error;
  // is_regular_file follows links, so is_symlink is what keeps linked files out.
  return entry.path().extension() == ".ini" && entry.is_regular_file(error) &&
         !entry.is_symlink(error);
}

void CheckCrossReferences(const std::vector<TLabDomain>& domains,
                          const std::vector<TLabHost>& hosts) {
  // All keys are upper-cased, which makes every lookup here case-insensitive.
  std::unordered_map<std::string, const TLabHost*> byName;
  std::unordered_map<std::uint32_t, const TLabHost*> byAddress;
  std::unordered_map<std::string, const TLabDomain*> domainsByName;
  for (const TLabDomain& domain : domains) domainsByName.emplace(UpperCase(domain.name), &domain);
  for (const TLabHost& host : hosts) {
    // Of two hosts with one name, the one later in name order is reported, naming the earlier
    // file.
    auto [name, freshName] = byName.emplace(UpperCase(host.name), &host);
    if (!freshName) {
      FailAt(host.file, "Host", "name",
             "host " + host.name + " is also described by " + name->second->file.string());
    }
    auto [address, freshAddress] = byAddress.emplace(host.address, &host);
    if (!freshAddress) {
      FailAt(host.file, "Host", "address",
             FormatLabAddress(host.address) + " is also the address of " + address->second->name +
                 " (" + address->second->file.string() + ")");
    }
    // A host's domain must be the name in some domain file, not that file's name.
    if (domainsByName.find(UpperCase(host.domain)) == domainsByName.end()) {
      FailAt(host.file, "Host", "domain",
             host.domain + " is not a domain or workgroup of the lab (domains/" + host.domain +
                 ".ini)");
    }
  }
  // A second pass is needed because cluster nodes may name hosts that come later in the folder.
  for (const TLabHost& host : hosts) {
    // An empty user domain, or the host's own name for a local account, is accepted without a
    // domain file.
    if (!host.user.domain.empty() && !SameText(host.user.domain, host.name) &&
        domainsByName.find(UpperCase(host.user.domain)) == domainsByName.end()) {
      FailAt(host.file, "User", "domain",
             host.user.domain + " is neither the host itself nor a domain of the lab");
    }
    if (!host.cluster.member) continue;
    bool listed = false;
    for (const std::string& node : host.cluster.nodes) {
      if (byName.find(UpperCase(node)) == byName.end()) {
        FailAt(host.file, "Cluster", "nodes", node + " is not a host of the lab");
      }
      // With nodes "A, B", host A as a node passes, while host C passes only if marked virtual.
      listed = listed || SameText(node, host.name);
    }
    if (host.cluster.isVirtual && listed) {
      FailAt(host.file, "Cluster", "virtual", "a virtual server is not one of the nodes");
    }
    if (!host.cluster.isVirtual && !listed) {
      FailAt(host.file, "Cluster", "nodes", "a cluster node must list itself");
    }
  }
  for (const TLabDomain& domain : domains) {
    if (domain.controller.empty()) continue;
    auto it = byName.find(UpperCase(domain.controller));
    // The controller must exist and name this very domain, compared without case.
    if (it == byName.end() || !SameText(it->second->domain, domain.name)) {
      FailAt(domain.file, "Domain", "controller",
             domain.controller + " is not a host of the domain");
    }
  }
}

}  // namespace

TLab LoadLab(const fs::path& directory) {
  std::error_code error;
  // canonical resolves links in the given path itself; the folders inside are still refused as
  // links.
  fs::path root = fs::canonical(directory, error);
  if (error || !fs::is_directory(root)) {
    throw ELabError(directory, 0, "", "the lab folder does not exist");
  }
  // lab.ini is read first, so its faults are reported before any domain's.
  const TLabIniFacts labFacts = ReadLabIniFile(root / "lab.ini");

  std::vector<TLabDomain> domains;
  std::vector<fs::path> directoryFiles;
  for (const fs::directory_entry& entry : FolderEntries(root / "domains")) {
    if (IsIniFile(entry)) {
      domains.push_back(ReadLabDomain(entry.path()));
    } else if (entry.path().extension() == ".ldif" && entry.is_regular_file(error) &&
               !entry.is_symlink(error)) {
      directoryFiles.push_back(entry.path());
    } else {
      throw ELabError(entry.path(), 0, "",
                      "unexpected entry (domains/ holds <DOMAIN>.ini and <DOMAIN>.ldif files)");
    }
  }
  for (const fs::path& file : directoryFiles) {
    bool hasDomain = std::any_of(domains.begin(), domains.end(), [&](const TLabDomain& domain) {
      // The match uses the stem of the domain's file, not the name written inside it.
      return domain.file.stem() == file.stem() && domain.kind == TLabDomainKind::Domain;
    });
    if (!hasDomain) throw ELabError(file, 0, "", "directory file without a domain of kind domain");
  }
  std::unordered_set<std::string> domainNames;
  for (const TLabDomain& domain : domains) {
    // Two files that both declare the name DEMO are refused here, with the later one in name order
    // reported.
    if (!domainNames.insert(UpperCase(domain.name)).second) {
      throw ELabError(domain.file, 0, "[Domain] name", domain.name + " is described twice");
    }
  }

  std::vector<TLabHost> hosts;
  std::vector<fs::path> overrideFolders;
  for (const fs::directory_entry& entry : FolderEntries(root / "hosts")) {
    if (IsIniFile(entry)) {
      // Hosts are counted apart from folder entries, so .d folders do not use up the host limit.
      if (hosts.size() >= kLabMaxHosts) {
        throw ELabError(entry.path(), 0, "",
                        "more than " + std::to_string(kLabMaxHosts) + " hosts");
      }
      hosts.push_back(ReadLabHost(entry.path()));
    } else if (entry.path().extension() == ".d" && entry.is_directory(error) &&
               !entry.is_symlink(error)) {
      overrideFolders.push_back(entry.path());
    } else {
      throw ELabError(entry.path(), 0, "",
                      "unexpected entry (hosts/ holds <NAME>.ini files and <NAME>.d folders)");
    }
  }
  std::unordered_set<std::string> hostStems;
  for (const TLabHost& host : hosts) hostStems.insert(host.file.stem().string());
  for (const fs::path& folder : overrideFolders) {
    // Stems are compared exactly, with letter case, unlike the names inside the files.
    if (hostStems.find(folder.stem().string()) == hostStems.end()) {
      throw ELabError(folder, 0, "", "overrides folder without a host file");
    }
  }
  // Cross-file faults are reported before a wrong home_domain in lab.ini.
  CheckCrossReferences(domains, hosts);
  std::string homeDomain = CheckHomeDomain(root / "lab.ini", labFacts, domains);
  return TLab(root, std::move(domains), std::move(hosts), std::move(homeDomain));
}

}  // namespace quenlar
