/*
 * Renders a lab domain as LDIF text for a directory server, along with the schema its entries rely
 * on. LabDomainLdif derives the suffix from the domain's DNS name, then writes the domain root, a
 * fixed tree of containers and units, and one entry per member host, per account and per group.
 * TLdifWriter accumulates the text, escaping DN values and base64-encoding values LDIF cannot
 * carry plainly. Group membership is written as member attributes holding the full DNs the account
 * entries received, so accounts are written before groups.
 */
#include "lab/lab_directory_ldif.h"

#include <algorithm>
#include <array>
#include <set>
#include <string>
#include <vector>

#include "platform/netapi/server_values.h"
#include "util/string_utils.h"

namespace quenlar {

namespace {

// userAccountControl flags of computer and user accounts.
constexpr int kAccountDisabled = 0x2;
constexpr int kNormalAccount = 0x200;
constexpr int kWorkstationTrust = 0x1000;
constexpr int kServerTrust = 0x2000;
// groupType of a global security group and of a built-in local one.
constexpr long long kGlobalSecurityGroup = -2147483646;
constexpr long long kBuiltinLocalGroup = -2147483643;

// Chassis types of portable computers (SMBIOS): portable, laptop, notebook, sub notebook.
constexpr std::array<int, 4> kPortableChassis{8, 9, 10, 14};

// The groups every domain has in its Builtin container; the "Domain ..." groups live in Users.
constexpr std::array<std::string_view, 4> kBuiltinGroups{"Administrators", "Users",
                                                         "Print Operators", "Server Operators"};

// Each 3 bytes become 4 characters, and a 1- or 2-byte tail becomes 4 characters ending in "==" or
// "=". For example, 5 bytes give one full group plus a 2-byte tail, 8 characters in all.
std::string Base64(std::string_view data) {
  static constexpr char kAlphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  std::size_t index = 0;
  for (; index + 2 < data.size(); index += 3) {
    unsigned value = (static_cast<unsigned char>(data[index]) << 16) |
                     (static_cast<unsigned char>(data[index + 1]) << 8) |
                     static_cast<unsigned char>(data[index + 2]);
    for (int shift = 18; shift >= 0; shift -= 6) out += kAlphabet[(value >> shift) & 63];
  }
  std::size_t rest = data.size() - index;
  if (rest > 0) {
    unsigned value = static_cast<unsigned char>(data[index]) << 16;
    if (rest == 2) value |= static_cast<unsigned char>(data[index + 1]) << 8;
    out += kAlphabet[(value >> 18) & 63];
    out += kAlphabet[(value >> 12) & 63];
    out += rest == 2 ? kAlphabet[(value >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

// LDIF's SAFE-STRING: written as it is; anything else goes base64.
bool SafeString(std::string_view value) {
  // Empty counts as safe and is written as "attribute: " with nothing after it. A leading space,
  // colon or '<', a trailing space, NUL, CR, LF or any byte of 0x80 or above sends the value to
  // base64.
  if (value.empty()) return true;
  char first = value.front();
  if (first == ' ' || first == ':' || first == '<' || value.back() == ' ') return false;
  return std::all_of(value.begin(), value.end(), [](char c) {
    auto byte = static_cast<unsigned char>(c);
    return byte != 0 && byte != '\n' && byte != '\r' && byte < 0x80;
  });
}

// Writes "attribute: value" for safe text and "attribute:: base64" otherwise.
void Line(std::string& out, std::string_view attribute, std::string_view value) {
  out.append(attribute);
  if (SafeString(value)) {
    out.append(": ").append(value);
  } else {
    out.append(":: ").append(Base64(value));
  }
  out += '\n';
}

// An RDN value with the characters a DN gives a meaning escaped.
std::string DnValue(std::string_view value) {
  std::string out;
  for (std::size_t index = 0; index < value.size(); ++index) {
    char c = value[index];
    bool edgeSpace = c == ' ' && (index == 0 || index + 1 == value.size());
    if (std::string_view(",+\"\\<>;=").find(c) != std::string_view::npos || edgeSpace ||
        (c == '#' && index == 0)) {
      out += '\\';
    }
    out += c;
  }
  return out;
}

// Accumulates one LDIF document whose entry DNs all end in the domain suffix; Take hands the text
// over.
class TLdifWriter {
 public:
  explicit TLdifWriter(std::string suffix) : suffix_(std::move(suffix)) {}

  // Starts an entry "TYPE=value,parent" (parent relative to the suffix, may be empty).
  std::string Entry(std::string_view type, std::string_view value, std::string_view parent,
                    std::initializer_list<std::string_view> classes, std::string_view category) {
    // The full DN ends in the suffix, while the returned DN stops before it so it can serve as the
    // parent of later entries. For example, Entry("OU", "Laptops", "OU=Workstations", ...) writes
    // dn "OU=Laptops,OU=Workstations,<suffix>" and returns "OU=Laptops,OU=Workstations".
    std::string dn = std::string(type) + "=" + DnValue(value) + ",";
    if (!parent.empty()) dn += std::string(parent) + ",";
    dn += suffix_;
    Begin(dn, classes, category);
    // The naming attribute and name carry the raw value; only the DN is escaped.
    Line(out_, LowerCase(type), value);
    Line(out_, "name", value);
    return std::string(type) + "=" + DnValue(value) + (parent.empty() ? "" : ",") +
           std::string(parent);
  }

  void Begin(const std::string& dn, std::initializer_list<std::string_view> classes,
             std::string_view category) {
    // A blank line separates entries; the first entry has none before it.
    if (!out_.empty()) out_ += '\n';
    Line(out_, "dn", dn);
    for (std::string_view objectClass : classes) Line(out_, "objectClass", objectClass);
    // Every entry also gets the auxiliary labDirectoryEntry class, which the schema uses to allow
    // name, objectCategory and description.
    Line(out_, "objectClass", "labDirectoryEntry");
    Line(out_, "objectCategory", category);
  }

  void Attribute(std::string_view attribute, std::string_view value) {
    // Empty values are left out, so facts the lab lacks produce no line.
    if (!value.empty()) Line(out_, attribute, value);
  }

  std::string Dn(const std::string& relative) const { return relative + "," + suffix_; }
  const std::string& Suffix() const { return suffix_; }
  std::string Take() { return std::move(out_); }

 private:
  std::string suffix_;
  std::string out_;
};

// A host is portable when any of its chassis types is in kPortableChassis; a host with no chassis
// listed is not.
bool IsPortable(const TLabHost& host) {
  return std::any_of(host.hardware.chassis.begin(), host.hardware.chassis.end(), [](int type) {
    return std::find(kPortableChassis.begin(), kPortableChassis.end(), type) !=
           kPortableChassis.end();
  });
}

// The labels of a dotted name; empty labels left out, at least one.
std::vector<std::string> Labels(std::string_view text) {
  // For example, "a..b" gives {"a", "b"}, and "" or "." gives one empty label, so front() is
  // always valid.
  std::vector<std::string> labels;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t dot = text.find('.', start);
    std::string_view label = text.substr(start, dot == std::string_view::npos ? dot : dot - start);
    if (!label.empty()) labels.emplace_back(label);
    if (dot == std::string_view::npos) break;
    start = dot + 1;
  }
  if (labels.empty()) labels.emplace_back();
  return labels;
}

// "5.1.2600" as the directory keeps it: "5.1 (2600)".
std::string OsVersion(const TLabHost& host) {
  std::vector<std::string> parts = Labels(host.os.version);
  // A version with fewer than three labels is kept as given; labels after the third are dropped.
  if (parts.size() >= 3) return parts[0] + "." + parts[1] + " (" + parts[2] + ")";
  return host.os.version;
}

void WriteComputer(TLdifWriter& ldif, const TLabHost& host, const std::string& dnsName,
                   std::string_view parent) {
  std::string name = UpperCase(host.name);
  // Any domain-controller bit in the server type makes this a controller, which selects
  // userAccountControl 8192 (server trust) instead of 4096.
  bool controller = (host.server.type & server_type::kAnyDomainController) != 0;
  ldif.Entry("CN", name, parent, {"top", "user", "computer"}, "computer");
  ldif.Attribute("sAMAccountName", name + "$");
  // For example, host "Ws01" in "corp.test" gets "ws01.corp.test"; without a DNS name the value is
  // just "ws01".
  ldif.Attribute("dNSHostName", LowerCase(host.name) + (dnsName.empty() ? "" : "." + dnsName));
  ldif.Attribute("operatingSystem", host.os.caption);
  ldif.Attribute("operatingSystemVersion", OsVersion(host));
  ldif.Attribute("operatingSystemServicePack", host.os.servicePack);
  ldif.Attribute("userAccountControl",
                 std::to_string(controller ? kServerTrust : kWorkstationTrust));
  ldif.Attribute("description", host.server.comment);
}

bool IsBuiltinGroup(std::string_view name) {
  return std::any_of(kBuiltinGroups.begin(), kBuiltinGroups.end(),
                     [&](std::string_view builtin) { return SameText(builtin, name); });
}

bool IsBuiltinAccount(std::string_view name) {
  return SameText(name, "Administrator") || SameText(name, "Guest");
}

}  // namespace

std::string DnsNameToDn(std::string_view dnsName) {
  std::string dn;
  for (const std::string& label : Labels(dnsName)) {
    // Skips the single empty label that Labels returns for empty input, so an empty DNS name gives
    // an empty DN.
    if (label.empty()) continue;
    if (!dn.empty()) dn += ',';
    dn += "DC=" + DnValue(label);
  }
  return dn;
}

std::string LabDomainSuffix(const TLabDomain& domain) {
  std::string suffix = DnsNameToDn(domain.dnsName);
  // A domain without a DNS name gets a single DC of its lower-case name, so WORK becomes
  // "DC=work".
  return suffix.empty() ? "DC=" + DnValue(LowerCase(domain.name)) : suffix;
}

std::string LabDomainLdif(const TLab& lab, const TLabDomain& domain) {
  TLdifWriter ldif(LabDomainSuffix(domain));
  const std::string dnsName = LowerCase(domain.dnsName);

  // The root entry's DN is the suffix itself, so it is started with Begin rather than Entry.
  ldif.Begin(ldif.Suffix(), {"top", "domain"}, "domainDNS");
  // dc and name take the first label, for example "corp" for "corp.example.test".
  std::string firstLabel = Labels(dnsName.empty() ? LowerCase(domain.name) : dnsName).front();
  ldif.Attribute("dc", firstLabel);
  ldif.Attribute("name", firstLabel);
  ldif.Attribute("description", domain.comment);

  // These hold relative DNs such as "CN=Users", used as parents below; Laptops nests under
  // Workstations.
  const std::string users = ldif.Entry("CN", "Users", "", {"top", "container"}, "container");
  const std::string computers =
      ldif.Entry("CN", "Computers", "", {"top", "container"}, "container");
  const std::string builtin = ldif.Entry("CN", "Builtin", "", {"top", "container"}, "container");
  const std::string controllers = ldif.Entry("OU", "Domain Controllers", "",
                                             {"top", "organizationalUnit"}, "organizationalUnit");
  const std::string servers =
      ldif.Entry("OU", "Servers", "", {"top", "organizationalUnit"}, "organizationalUnit");
  const std::string workstations =
      ldif.Entry("OU", "Workstations", "", {"top", "organizationalUnit"}, "organizationalUnit");
  const std::string laptops = ldif.Entry("OU", "Laptops", workstations,
                                         {"top", "organizationalUnit"}, "organizationalUnit");
  const std::string staff =
      ldif.Entry("OU", "Staff", "", {"top", "organizationalUnit"}, "organizationalUnit");
  const std::string groups =
      ldif.Entry("OU", "Groups", "", {"top", "organizationalUnit"}, "organizationalUnit");
  (void)computers;  // where new computers join; the lab's are all placed in units

  // Members missing from the lab are skipped. Placement tests the controller bits first, then a
  // server OS or virtual cluster, then portable chassis, so a portable controller still lands in
  // Domain Controllers.
  for (const std::string& member : domain.members) {
    const TLabHost* host = lab.FindHost(member);
    if (host == nullptr) continue;
    std::uint32_t type = host->server.type;
    const std::string& parent = (type & server_type::kAnyDomainController) != 0 ? controllers
                                : (type & server_type::kServerOs) != 0 || host->cluster.isVirtual
                                    ? servers
                                : IsPortable(*host) ? laptops
                                                    : workstations;
    WriteComputer(ldif, *host, dnsName, parent);
  }

  std::vector<std::pair<std::string, std::string>> accountDns;  // account name, DN
  std::set<std::string> commonNames;  // upper case: two accounts may share a full name
  for (const TLabAccount& account : domain.accounts) {
    // Administrator and Guest go under Users; every other account goes under Staff.
    const std::string& parent = IsBuiltinAccount(account.name) ? users : staff;
    std::string common = account.fullName.empty() ? account.name : account.fullName;
    // The key includes the parent, so the same name in different containers does not clash. A
    // second "Ann Lee" in Staff with account name alee becomes "Ann Lee (alee)".
    if (!commonNames.insert(UpperCase(parent + "/" + common)).second) {
      common += " (" + account.name + ")";
    }
    std::string relative = ldif.Entry("CN", common, parent, {"top", "user"}, "person");
    ldif.Attribute("sAMAccountName", account.name);
    ldif.Attribute("displayName", account.fullName);
    ldif.Attribute("description", account.description);
    // Gives 512 for an enabled account and 514 for a disabled one.
    int control = kNormalAccount | (account.disabled ? kAccountDisabled : 0);
    ldif.Attribute("userAccountControl", std::to_string(control));
    // The full DN is kept so that the group entries below can point at the account.
    accountDns.emplace_back(account.name, ldif.Dn(relative));
  }

  for (const TLabGroup& group : domain.groups) {
    bool isBuiltin = IsBuiltinGroup(group.name);
    // Built-in groups go into Builtin with the built-in local groupType. Names starting with
    // "Domain " go into Users, and the rest go into OU=Groups; both of these get the global
    // security type.
    const std::string& parent = isBuiltin                           ? builtin
                                : StartsText("Domain ", group.name) ? users
                                                                    : groups;
    ldif.Entry("CN", group.name, parent, {"top", "group"}, "group");
    ldif.Attribute("sAMAccountName", group.name);
    ldif.Attribute("description", group.comment);
    ldif.Attribute("groupType",
                   std::to_string(isBuiltin ? kBuiltinLocalGroup : kGlobalSecurityGroup));
    // Membership comes from each account's own group list, matched by SameText to the group name;
    // the account's DN is then found by its exact account name.
    for (const TLabAccount& account : domain.accounts) {
      bool inGroup =
          std::any_of(account.groups.begin(), account.groups.end(),
                      [&](const std::string& name) { return SameText(name, group.name); });
      if (!inGroup) continue;
      for (const auto& [name, dn] : accountDns) {
        if (name == account.name) ldif.Attribute("member", dn);
      }
    }
  }
  return ldif.Take();
}

// 'computer' is declared SUP user, so computer entries may carry the user attributes as well as
// the host ones. labDirectoryEntry is the auxiliary class that every written entry lists.
std::string LabDirectorySchema() {
  // Attribute and class names as the directory service has them; the object identifiers are
  // the lab's own (a UUID-derived arc), since these definitions are not the service's.
  return R"(# The lab's directory objects: the attributes discovery and administrators read.
objectidentifier LabDirectory 2.25.237435831575295329045517446657040958307
objectidentifier LabAttribute LabDirectory:1
objectidentifier LabClass LabDirectory:2
attributetype ( LabAttribute:1 NAME 'objectCategory'
  EQUALITY caseIgnoreMatch SUBSTR caseIgnoreSubstringsMatch
  SYNTAX 1.3.6.1.4.1.1466.115.121.1.15 SINGLE-VALUE )
attributetype ( LabAttribute:2 NAME 'sAMAccountName'
  EQUALITY caseIgnoreMatch SUBSTR caseIgnoreSubstringsMatch
  SYNTAX 1.3.6.1.4.1.1466.115.121.1.15 SINGLE-VALUE )
attributetype ( LabAttribute:3 NAME 'dNSHostName'
  EQUALITY caseIgnoreMatch SUBSTR caseIgnoreSubstringsMatch
  SYNTAX 1.3.6.1.4.1.1466.115.121.1.15 SINGLE-VALUE )
attributetype ( LabAttribute:4 NAME 'operatingSystem'
  EQUALITY caseIgnoreMatch SUBSTR caseIgnoreSubstringsMatch
  SYNTAX 1.3.6.1.4.1.1466.115.121.1.15 SINGLE-VALUE )
attributetype ( LabAttribute:5 NAME 'operatingSystemVersion'
  EQUALITY caseIgnoreMatch SYNTAX 1.3.6.1.4.1.1466.115.121.1.15 SINGLE-VALUE )
attributetype ( LabAttribute:6 NAME 'operatingSystemServicePack'
  EQUALITY caseIgnoreMatch SYNTAX 1.3.6.1.4.1.1466.115.121.1.15 SINGLE-VALUE )
attributetype ( LabAttribute:7 NAME 'userAccountControl'
  EQUALITY integerMatch SYNTAX 1.3.6.1.4.1.1466.115.121.1.27 SINGLE-VALUE )
attributetype ( LabAttribute:8 NAME 'groupType'
  EQUALITY integerMatch SYNTAX 1.3.6.1.4.1.1466.115.121.1.27 SINGLE-VALUE )
objectclass ( LabClass:1 NAME 'labDirectoryEntry' SUP top AUXILIARY
  MAY ( name $ objectCategory $ description ) )
objectclass ( LabClass:2 NAME 'container' SUP top STRUCTURAL MUST cn )
objectclass ( LabClass:3 NAME 'user' SUP top STRUCTURAL MUST cn
  MAY ( sAMAccountName $ userAccountControl $ displayName $ givenName $ sn $ mail ) )
objectclass ( LabClass:4 NAME 'computer' SUP user STRUCTURAL
  MAY ( dNSHostName $ operatingSystem $ operatingSystemVersion $
        operatingSystemServicePack ) )
objectclass ( LabClass:5 NAME 'group' SUP top STRUCTURAL MUST cn
  MAY ( sAMAccountName $ groupType $ member ) )
)";
}

}  // namespace quenlar
