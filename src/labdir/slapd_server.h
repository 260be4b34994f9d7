#pragma once
// A directory server of Debian's slapd for the lab and the tests: a throw-away configuration and
// database in one folder, loaded offline from LDIF, started on one loopback address, and found
// and stopped again by the process id in its pid file.
#include <sys/types.h>

#include <filesystem>
#include <string>

#include "util/exception.h"

namespace quenlar {

QUENLAR_DECLARE_EXCEPTION(ESlapdError, Exception);

struct TSlapdSettings {
  std::filesystem::path folder;  // configuration, database, pid file and log
  std::string suffix;            // the naming context: "DC=demo,DC=lab"
  std::string address = "127.0.0.1";
  int port = 0;  // 0: 389 when it can be bound, otherwise a free port
  // slapd's "sizelimit" words; without the line every search stops at 500 entries.
  std::string sizeLimit = "unlimited";
};

struct TSlapdInstance {
  pid_t pid = -1;
  std::string uri;  // "ldap://address:port"
};

// Writes the configuration and the lab's schema into the folder and loads `ldifFile` into a new
// database; an existing database of the folder is replaced. Raises ESlapdError with slapadd's
// own words when it refuses the LDIF.
void LoadSlapdDatabase(const TSlapdSettings& settings, const std::filesystem::path& ldifFile);

// Starts slapd on the loaded folder and returns once it answers a search of its suffix. Raises
// ESlapdError with slapd's own words when it does not start.
TSlapdInstance StartSlapd(const TSlapdSettings& settings);

// A port of `address` that nothing listens on now; raises ESlapdError when there is none.
int FreePort(const std::string& address);

// The process id of the folder's running slapd, or -1.
pid_t RunningSlapd(const std::filesystem::path& folder);

// Stops the folder's running slapd; false when none was running.
bool StopSlapd(const std::filesystem::path& folder);

}  // namespace quenlar
