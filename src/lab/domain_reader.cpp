/*
 * Parses one domain INI file into a TLabDomain in a single pass over its sections, then checks
 * across sections. Each section is the single [Domain], a [Group.NAME] or an [Account.NAME]. A
 * repeated section name or an unknown kind raises ELabError with the file and line. Account group
 * memberships are only recorded during the pass, because a group may be declared below the account
 * that names it. They are checked against the domain's groups once every section has been read.
 */
#include "lab/domain_reader.h"

#include <unordered_map>

#include "lab/lab_error.h"
#include "lab/lab_fields.h"
#include "lab/lab_ini.h"
#include "lab/lab_limits.h"
#include "lab/lab_text.h"
#include "util/string_utils.h"

namespace quenlar {

namespace {

// Assumes HasKind held: it skips the kind and its dot, so "Group.Admins" with kind "Group" yields
// "Admins".
std::string SectionSuffix(const TLabIniSection& section, std::string_view kind) {
  return section.name.substr(kind.size() + 1);
}

// The character right after the kind must be a dot, so "Groups.X" is not a group section. "Group."
// passes with an empty suffix, which is left to IsLabSafeName.
bool HasKind(const TLabIniSection& section, std::string_view kind) {
  return section.name.size() > kind.size() && section.name[kind.size()] == '.' &&
         SameText(std::string_view(section.name).substr(0, kind.size()), kind);
}

}  // namespace

TLabDomain ReadLabDomain(const std::filesystem::path& file) {
  TLabIniFile ini = ReadLabIni(file);
  TLabDomain domain;
  domain.file = file;
  std::unordered_map<std::string, int> seen;
  std::vector<std::pair<std::size_t, int>> groupChecks;  // account index, line
  bool haveDomain = false;
  int domainLine = 0;

  for (const TLabIniSection& section : ini.sections) {
    std::string field = "[" + section.name + "]";
    // Keyed by the upper-cased name, so [group.a] and [Group.A] count as one section; the error
    // reports the line of the first.
    auto [it, inserted] = seen.emplace(UpperCase(section.name), section.line);
    if (!inserted) {
      throw ELabError(file, section.line, field,
                      "section given twice (first on line " + std::to_string(it->second) + ")");
    }
    TLabFields fields(file, section);
    if (SameText(section.name, "Domain")) {
      haveDomain = true;
      domainLine = section.line;
      domain.name = fields.RequiredText("name", 64);
      if (!IsLabComputerName(domain.name)) {
        fields.Fail("name", EchoLabValue(domain.name) +
                                " is not a domain name (1 to 15 of A-Z, 0-9, - and _)");
      }
      // The choice defaults to index 0, so a domain without kind is a domain, not a workgroup.
      domain.kind = fields.Choice("kind", {"domain", "workgroup"}, 0) == 0
                        ? TLabDomainKind::Domain
                        : TLabDomainKind::Workgroup;
      domain.dnsName = fields.Text("dns_name", 255);
      domain.controller = fields.Text("controller", 64);
      if (!domain.controller.empty() && !IsLabComputerName(domain.controller)) {
        fields.Fail("controller", EchoLabValue(domain.controller) + " is not a computer name");
      }
      if (!domain.controller.empty() && domain.kind == TLabDomainKind::Workgroup) {
        fields.Fail("controller", "a workgroup has no domain controller");
      }
      domain.comment = fields.Text("comment", 256);
    } else if (HasKind(section, "Group")) {
      TLabGroup group;
      group.name = SectionSuffix(section, "Group");
      if (!IsLabSafeName(group.name, kLabMaxKeyChars)) {
        throw ELabError(file, section.line, field, "unsafe group name");
      }
      group.comment = fields.Text("comment", 256);
      domain.groups.push_back(std::move(group));
    } else if (HasKind(section, "Account")) {
      TLabAccount account;
      account.name = SectionSuffix(section, "Account");
      if (!IsLabSafeName(account.name, kLabMaxKeyChars)) {
        throw ELabError(file, section.line, field, "unsafe account name");
      }
      account.fullName = fields.Text("full_name", 256);
      account.description = fields.Text("description", 256);
      account.password = fields.Text("password", 256);
      account.groups = fields.List("groups");
      account.disabled = fields.Flag("disabled", false);
      // Stores the account's index-to-be and the line of its groups key, so an unknown group can
      // later be reported where it was written.
      groupChecks.emplace_back(domain.accounts.size(), fields.Line("groups"));
      domain.accounts.push_back(std::move(account));
    } else {
      throw ELabError(file, section.line, field,
                      "unknown section (expected [Domain], [Group.NAME] or [Account.NAME])");
    }
    fields.Finish();
  }
  if (!haveDomain) throw ELabError(file, 0, "[Domain]", "missing section");
  // The name must equal the file's stem ignoring case, so domains/CORP.ini must declare name =
  // CORP or corp.
  if (!SameText(domain.name, file.stem().string())) {
    throw ELabError(file, domainLine, "[Domain] name",
                    EchoLabValue(domain.name) + " does not match the file name");
  }
  // This runs after the loop so that groups declared below an account still count. Names match
  // ignoring case, and the first unknown group raises at that account's groups line.
  for (const auto& [index, line] : groupChecks) {
    const TLabAccount& account = domain.accounts[index];
    for (const std::string& group : account.groups) {
      bool known = false;
      for (const TLabGroup& candidate : domain.groups)
        known = known || SameText(candidate.name, group);
      if (!known) {
        throw ELabError(file, line, "[Account." + account.name + "] groups",
                        EchoLabValue(group) + " is not a group of the domain");
      }
    }
  }
  return domain;
}

}  // namespace quenlar
