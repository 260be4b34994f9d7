#include "platform/directory/ldap_path.h"

#include <ldap.h>

#include <memory>

#include "util/string_utils.h"

namespace quenlar {

namespace {

constexpr std::uint32_t kBadPathname = 0x80005000;
constexpr std::string_view kScheme = "LDAP://";

struct TUrlFree {
  void operator()(LDAPURLDesc* url) const { ldap_free_urldesc(url); }
};
struct TDnFree {
  void operator()(LDAPDN dn) const { ldap_dnfree(dn); }
};

// Undoes the path's "\/" escape of a slash inside a DN.
std::string UnescapeSlashes(std::string_view text) {
  std::string result;
  for (std::size_t index = 0; index < text.size(); ++index) {
    if (text[index] == '\\' && index + 1 < text.size() && text[index + 1] == '/') ++index;
    result += text[index];
  }
  return result;
}

// The index of the first "/" that no backslash escapes, or npos.
std::size_t FirstSlash(std::string_view text) {
  for (std::size_t index = 0; index < text.size(); ++index) {
    if (text[index] == '\\' && index + 1 < text.size() && text[index + 1] == '/') {
      ++index;
    } else if (text[index] == '/') {
      return index;
    }
  }
  return std::string_view::npos;
}

// Splits "server/DN" or "DN". A first part with an "=" is a DN: the path is serverless, and a
// slash it holds unescaped belongs to the DN.
void SplitServer(std::string_view rest, std::string& server, std::string& dn) {
  std::size_t slash = FirstSlash(rest);
  std::string_view first = rest.substr(0, slash);
  if (first.find('=') != std::string_view::npos) {
    dn = UnescapeSlashes(rest);
  } else if (slash == std::string_view::npos) {
    server = std::string(first);
  } else {
    server = std::string(first);
    dn = UnescapeSlashes(rest.substr(slash + 1));
  }
}

bool ServerCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
         c == '-' || c == '_' || c == ':' || c == '[' || c == ']';
}

// "host[:port]" as an LDAP URI; the library's URL parser checks the form.
bool ServerUri(const std::string& server, std::string& uri) {
  for (char c : server) {
    if (!ServerCharacter(c)) return false;
  }
  std::string text = "ldap://" + server + "/";
  LDAPURLDesc* raw = nullptr;
  if (ldap_url_parse(text.c_str(), &raw) != LDAP_URL_SUCCESS) return false;
  std::unique_ptr<LDAPURLDesc, TUrlFree> url(raw);
  if (url->lud_host == nullptr || *url->lud_host == '\0') return false;
  if (url->lud_dn != nullptr && *url->lud_dn != '\0') return false;
  std::string host = url->lud_host;
  if (host.find(':') != std::string::npos) host = "[" + host + "]";
  if (url->lud_port < 0 || url->lud_port > 65535) return false;
  int port = url->lud_port > 0 ? url->lud_port : LDAP_PORT;
  uri = "ldap://" + host + ":" + std::to_string(port);
  return true;
}

// Checks the DN's syntax and joins its DC= components: "OU=x,DC=corp,DC=example" gives
// "corp.example".
bool DnDomain(const std::string& dn, std::string& domain) {
  domain.clear();
  if (dn.empty()) return true;
  LDAPDN raw = nullptr;
  if (ldap_str2dn(dn.c_str(), &raw, LDAP_DN_FORMAT_LDAPV3) != LDAP_SUCCESS) return false;
  std::unique_ptr<LDAPRDN, TDnFree> parsed(raw);
  if (raw == nullptr) return true;
  for (LDAPRDN* rdn = raw; *rdn != nullptr; ++rdn) {
    LDAPAVA* ava = (*rdn)[0];
    if (ava == nullptr || (*rdn)[1] != nullptr) continue;
    std::string_view type(ava->la_attr.bv_val, ava->la_attr.bv_len);
    if (!SameText(type, "DC")) continue;
    if (!domain.empty()) domain += '.';
    domain.append(ava->la_value.bv_val, ava->la_value.bv_len);
  }
  return true;
}

}  // namespace

std::uint32_t ParseLdapPath(std::string_view path, TLdapPath& parsed) {
  parsed = TLdapPath{};
  std::string text = Trim(path);
  if (!StartsText(kScheme, text)) return kBadPathname;
  std::string server;
  std::string dn;
  SplitServer(std::string_view(text).substr(kScheme.size()), server, dn);
  if ((!server.empty() && !ServerUri(server, parsed.server)) || !DnDomain(dn, parsed.dnsDomain)) {
    parsed = TLdapPath{};
    return kBadPathname;
  }
  parsed.baseDn = std::move(dn);
  return 0;
}

}  // namespace quenlar
