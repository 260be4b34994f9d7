#pragma once
// Computer models, processors and network adapters the generator puts into its hosts, each
// with the years it was sold in, so a host's parts fit its age.
#include <cstdint>
#include <string>
#include <vector>

namespace quenlar {

enum class TMachineKind { Desktop, Laptop, Server, VMware, HyperV };

struct TMachineModel {
  TMachineKind kind;
  std::string manufacturer, model;
  std::vector<int> chassis;
  int firstYear, lastYear;
  std::string serialStyle;  // "dell", "hp", "lenovo", "ibm", "vmware", "hyperv", "generic"
};

struct TCpuModel {
  std::string name, vendor;
  int family, model, stepping, mhz;
  int firstYear, lastYear;
  bool server, mobile;
  int maxCount;
};

struct TNicModel {
  std::string description;
  std::uint32_t oui;  // the first three bytes of its MAC addresses
  int firstYear, lastYear;
  TMachineKind kind;  // Desktop: any physical machine
};

const std::vector<TMachineModel>& MachineModels();
const std::vector<TCpuModel>& CpuModels();
const std::vector<TNicModel>& NicModels();

}  // namespace quenlar
