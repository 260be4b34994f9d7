/*
 * Builds the root\cimv2 instances of one class for a lab host. A class listed in the table below
 * is derived from the host's facts by its builder, then the host's WMI overrides are merged into
 * it. Any other class exists only through the overrides that name it. Class names match
 * case-insensitively.
 */
#include "lab/lab_wmi_view.h"

#include "lab/lab_wmi_classes.h"
#include "lab/lab_wmi_merge.h"
#include "util/string_utils.h"

namespace quenlar {
namespace {

// keys are the property names passed to MergeLabWmiOverrides for matching overrides to instances.
// singleInstance marks the classes whose builder returns one object per host.
struct TLabClass {
  const char* name;
  std::vector<std::string> keys;
  bool singleInstance;
};

const std::vector<TLabClass>& LabClasses() {
  static const std::vector<TLabClass> classes = {
      {"Win32_OperatingSystem", {"Name"}, true},
      {"Win32_ComputerSystem", {"Name"}, true},
      {"Win32_ComputerSystemProduct", {"IdentifyingNumber", "Name", "Version"}, true},
      {"Win32_SystemEnclosure", {"Tag"}, true},
      {"Win32_NetworkAdapterConfiguration", {"Index"}, false},
      {"Win32_Processor", {"DeviceID"}, false},
      {"Win32_LogicalDisk", {"DeviceID"}, false},
      {"Win32_Service", {"Name"}, false},
  };
  return classes;
}

// The last table entry falls through to LabServices, so this must only be called with a name from
// LabClasses.
std::vector<TWmiObject> Derived(const TLabHost& host, const std::string& name, bool partOfDomain) {
  if (name == "Win32_OperatingSystem") return LabOperatingSystems(host);
  if (name == "Win32_ComputerSystem") return LabComputerSystems(host, partOfDomain);
  if (name == "Win32_ComputerSystemProduct") return LabComputerSystemProducts(host);
  if (name == "Win32_SystemEnclosure") return LabSystemEnclosures(host);
  if (name == "Win32_NetworkAdapterConfiguration") return LabNetworkAdapterConfigurations(host);
  if (name == "Win32_Processor") return LabProcessors(host);
  if (name == "Win32_LogicalDisk") return LabLogicalDisks(host);
  return LabServices(host);
}

}  // namespace

std::vector<TWmiObject> LabWmiClass(const TLabHost& host, const std::string& className, bool& known,
                                    const TLabDomain* domain) {
  const std::vector<TLabWmiInstance>& overrides = host.overrides.wmiInstances;
  // A missing domain record counts as a domain member; only a workgroup record gives false.
  bool partOfDomain = domain == nullptr || domain->kind == TLabDomainKind::Domain;
  for (const TLabClass& modeled : LabClasses()) {
    if (!SameText(className, modeled.name)) continue;
    known = true;
    // Derived gets the table's spelling, not the caller's, so a call for "win32_processor" still
    // reaches LabProcessors.
    std::vector<TWmiObject> instances = Derived(host, modeled.name, partOfDomain);
    MergeLabWmiOverrides(overrides, modeled.name, modeled.keys, modeled.singleInstance, instances);
    return instances;
  }
  // A class the lab does not model exists on the host when its overrides give instances of it.
  std::vector<TWmiObject> added;
  // Each matching override is merged on its own, with no key properties and no single-instance
  // rule. known is true only when at least one instance results.
  for (const TLabWmiInstance& instance : overrides) {
    if (!SameText(instance.className, className)) continue;
    MergeLabWmiOverrides({instance}, instance.className, {}, false, added);
  }
  known = !added.empty();
  return added;
}

}  // namespace quenlar
