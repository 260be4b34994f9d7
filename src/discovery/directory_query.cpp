/*
 * Runs one LDAP search for a path and collects each returned value into a list.
 */
#include "discovery/directory_query.h"

#include <cstdint>
#include <string>

#include "discovery/ads_error_text.h"
#include "platform/directory/ldap_search.h"

namespace quenlar {

void DirectoryQueryComputers(std::string_view path, TStringList& names) {
  names.Clear();
  TLdapQuery query;  // the query's preferences are the defaults of TLdapQuery
  query.path = std::string(path);
  std::uint32_t result =
      LdapSearch(query, [&names](std::string_view value) { names.Add(std::string(value)); });
  if (result != 0) {
    // Clearing on failure discards names gathered before the error, so a caller never holds a
    // partial list alongside the exception.
    names.Clear();
    throw EDirectoryError(AdsErrorText(result));
  }
}

}  // namespace quenlar
