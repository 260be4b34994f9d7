#pragma once
// The services a Windows installation of each version carries, and those of server roles.
#include <string>
#include <vector>

#include "lab/lab_model.h"

namespace quenlar {

struct TServiceTemplate {
  std::string name, displayName, displayNameVista;  // the later name where it changed
  std::string image;  // "svchost:GROUP", "services", "lsass", or a path below the system root
  int firstVersion, lastVersion;  // 40 for NT 4.0 ... 61 for 7
  TLabStartMode mode;
  bool running;
  bool workstationOnly;
};

const std::vector<TServiceTemplate>& BaseServices();
// Services of a role: "dns", "dhcp", "wins", "sql", "web", "cluster", "ras".
std::vector<TServiceTemplate> RoleServices(const std::string& role);

}  // namespace quenlar
