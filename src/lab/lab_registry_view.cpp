#include "lab/lab_registry_view.h"

#include "lab/lab_registry_derive.h"
#include "lab/lab_registry_overrides.h"

namespace quenlar {

TLabHives BuildLabHives(const TLabHost& host, const std::filesystem::path& hostDir) {
  TLabHives hives;
  DeriveSystemKeys(host, hives.localMachine);
  DeriveNetworkKeys(host, hives.localMachine);
  DeriveSoftwareKeys(host, hives.localMachine);
  DeriveUserKeys(host, hives.localMachine, hives.users);
  // The loader names override files by their place in the host's folder; only the name counts,
  // so nothing outside that folder is read.
  for (const std::filesystem::path& file : host.overrides.regFiles) {
    MergeLabRegFile(hostDir / file.filename(), hives.localMachine, hives.users);
  }
  return hives;
}

}  // namespace quenlar
