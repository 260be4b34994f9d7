#pragma once
// The Windows versions the generator installs, NT 4.0 to 7 and their servers, with the texts
// and numbers each reports.
#include <string>
#include <vector>

namespace quenlar {

struct TOsRelease {
  std::string build, servicePack;
  int weight;
};

struct TOsProfile {
  std::string caption;
  int major, minor;
  std::vector<TOsRelease> releases;
  bool server;
  bool enterprise;          // may form clusters
  int x64Percent;           // share of installations on 64-bit hardware
  int firstYear, lastYear;  // installation years
  int workstationWeight, serverWeight;

  int Version() const { return major * 10 + minor; }  // 40 for NT 4.0, 61 for 7
  std::string SystemRoot() const;
  std::string VersionText(const std::string& build) const;
};

const std::vector<TOsProfile>& OsProfiles();

}  // namespace quenlar
