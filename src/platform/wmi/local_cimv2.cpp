/*
 * Answers a local "root\cimv2" class by name, matching it without regard to letter case against a
 * fixed table of class names and builder functions. The known flag separates an unknown class from
 * a known class that has no instances, because both return an empty list.
 */
#include <exception>

#include "platform/wmi/local_cimv2_classes.h"
#include "platform/wmi/local_wmi.h"
#include "util/string_utils.h"

namespace quenlar {
namespace {

struct TLocalClass {
  const char* Name;
  std::vector<TWmiObject> (*Build)();
};

constexpr TLocalClass kLocalClasses[] = {
    {"Win32_OperatingSystem", LocalOperatingSystems},
    {"Win32_ComputerSystem", LocalComputerSystems},
    {"Win32_ComputerSystemProduct", LocalComputerSystemProducts},
    {"Win32_SystemEnclosure", LocalSystemEnclosures},
    {"Win32_NetworkAdapterConfiguration", LocalNetworkAdapterConfigurations},
    {"Win32_Processor", LocalProcessors},
    {"Win32_LogicalDisk", LocalLogicalDisks},
    {"Win32_Service", LocalServices},
};

}  // namespace

std::vector<TWmiObject> LocalWmiClass(const std::string& className, bool& known) {
  for (const TLocalClass& entry : kLocalClasses) {
    if (!SameText(className, entry.Name)) continue;
    known = true;
    return entry.Build();
  }
  known = false;
  return {};
}

}  // namespace quenlar
