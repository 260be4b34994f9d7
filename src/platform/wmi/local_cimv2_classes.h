#pragma once
// The builders of the local classes of "root\cimv2", one per class; each reads this computer's
// state when called and never raises for missing or malformed system files.
#include <vector>

#include "platform/wmi/wmi_object.h"

namespace quenlar {

std::vector<TWmiObject> LocalOperatingSystems();
std::vector<TWmiObject> LocalComputerSystems();
std::vector<TWmiObject> LocalComputerSystemProducts();
std::vector<TWmiObject> LocalSystemEnclosures();
std::vector<TWmiObject> LocalNetworkAdapterConfigurations();
std::vector<TWmiObject> LocalProcessors();
std::vector<TWmiObject> LocalLogicalDisks();
std::vector<TWmiObject> LocalServices();

}  // namespace quenlar
