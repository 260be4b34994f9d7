// Directory paths as discovery's sources write them: the server, the search base and the domain
// a serverless path names, and the malformed paths refused as invalid pathnames.
#include <gtest/gtest.h>

#include "platform/directory/ldap_path.h"
#include "platform/directory/ldap_result_code.h"
#include "platform/system/system_error_text.h"

namespace quenlar {
namespace {

constexpr std::uint32_t kBadPathname = 0x80005000;

TEST(LdapPathTest, SplitsServerBaseAndDomain) {
  struct TCase {
    const char* path;
    const char* server;
    const char* baseDn;
    const char* dnsDomain;
  };
  const TCase cases[] = {
      {"LDAP://DC=demo,DC=lab", "", "DC=demo,DC=lab", "demo.lab"},
      {"  ldap://OU=Sales,DC=Corp,DC=Example  ", "", "OU=Sales,DC=Corp,DC=Example", "Corp.Example"},
      {"LDAP://127.0.0.1:3890/OU=Sales,DC=demo,DC=lab", "ldap://127.0.0.1:3890",
       "OU=Sales,DC=demo,DC=lab", "demo.lab"},
      {"LDAP://dc1.corp.example/DC=corp,DC=example", "ldap://dc1.corp.example:389",
       "DC=corp,DC=example", "corp.example"},
      {"LDAP://server", "ldap://server:389", "", ""},
      // A slash inside a DN is escaped in a path; an unescaped one after an "=" belongs to the DN.
      {"LDAP://OU=A\\/B,DC=demo,DC=lab", "", "OU=A/B,DC=demo,DC=lab", "demo.lab"},
      {"LDAP://OU=A/B,DC=demo,DC=lab", "", "OU=A/B,DC=demo,DC=lab", "demo.lab"},
      // Quotes and parentheses are the DN's own characters, never a filter's.
      {"LDAP://127.0.0.1:1/OU=a)(objectClass=*,DC=demo", "ldap://127.0.0.1:1",
       "OU=a)(objectClass=*,DC=demo", "demo"},
      {"LDAP://OU=Sales (EU) \\\"North\\\",DC=demo", "", "OU=Sales (EU) \\\"North\\\",DC=demo",
       "demo"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.path);
    TLdapPath parsed;
    ASSERT_EQ(ParseLdapPath(c.path, parsed), 0u);
    EXPECT_EQ(parsed.server, c.server);
    EXPECT_EQ(parsed.baseDn, c.baseDn);
    EXPECT_EQ(parsed.dnsDomain, c.dnsDomain);
  }
}

TEST(LdapPathTest, MalformedPathsAreInvalidPathnames) {
  const char* const paths[] = {
      "",
      "DC=demo,DC=lab",
      "LDAP:/DC=demo",
      "GC://DC=demo,DC=lab",
      "LDAP://host?one/DC=demo",           // a URL's own parts cannot hide in the server
      "LDAP://host name/DC=demo",          // nor blanks
      "LDAP://host:99999999/DC=demo",      // nor a port out of range
      "LDAP://127.0.0.1/OU=x\"y,DC=demo",  // a quote must be escaped in a DN
      "LDAP://OU=,,DC=demo",
      "LDAP://127.0.0.1/not a dn",
  };
  for (const char* path : paths) {
    SCOPED_TRACE(path);
    TLdapPath parsed;
    parsed.server = "left over";
    EXPECT_EQ(ParseLdapPath(path, parsed), kBadPathname);
    EXPECT_TRUE(parsed.server.empty());
  }
}

TEST(LdapResultCodeTest, LdapFailuresReadAsTheDirectoryServicesErrors) {
  struct TCase {
    int ldap;
    std::uint32_t result;
    const char* text;
  };
  const TCase cases[] = {
      {0, 0, nullptr},
      {-1, 0x8007203A, "The server is not operational."},          // server down
      {32, 0x80072030, "There is no such object on the server."},  // no such object
      {34, 0x80072032, "An invalid dn syntax has been specified."},
      {-5, 0x800705B4, "This operation returned because the timeout period expired."},
      {50, 0x80070005, "Access is denied."},
      {1234, 0x80072095, "A directory service error has occurred."},  // anything else
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.ldap);
    EXPECT_EQ(DirectoryResultOfLdap(c.ldap), c.result);
    if (c.text != nullptr) {
      EXPECT_STREQ(SystemResultMessage(c.result), c.text);
    }
  }
}

}  // namespace
}  // namespace quenlar
