#pragma once
// A real slapd for a test: a throw-away configuration and database in a temporary folder,
// loaded offline from the test's LDIF, listening on 127.0.0.1 at a free port, stopped by its
// process id when the object goes.
#include <fstream>
#include <string>

#include "labdir/slapd_server.h"
#include "temp_dir.h"

namespace quenlar::test {

class TTestSlapd {
 public:
  // `sizeLimit`: slapd's sizelimit words ("unlimited", or "size.pr=100 ..." to page smaller).
  TTestSlapd(const std::string& suffix, const std::string& ldif,
             const std::string& sizeLimit = "unlimited") {
    settings_.folder = temp_.Path() / "slapd";
    settings_.suffix = suffix;
    settings_.port = FreePort("127.0.0.1");
    settings_.sizeLimit = sizeLimit;
    std::filesystem::path file = temp_.Path() / "entries.ldif";
    std::ofstream(file, std::ios::binary) << ldif;
    LoadSlapdDatabase(settings_, file);
    instance_ = StartSlapd(settings_);
  }
  ~TTestSlapd() { Stop(); }
  TTestSlapd(const TTestSlapd&) = delete;
  TTestSlapd& operator=(const TTestSlapd&) = delete;

  // "LDAP://127.0.0.1:PORT/" + dn
  std::string Path(const std::string& dn) const {
    return "LDAP://127.0.0.1:" + std::to_string(settings_.port) + "/" + dn;
  }
  pid_t Pid() const { return instance_.pid; }
  int Port() const { return settings_.port; }
  void Stop() { StopSlapd(settings_.folder); }

 private:
  TTempDir temp_;
  TSlapdSettings settings_;
  TSlapdInstance instance_;
};

}  // namespace quenlar::test
