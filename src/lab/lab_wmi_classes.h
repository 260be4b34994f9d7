#pragma once
// The derived instances of each class the lab models, before the overrides are merged.
#include <vector>

#include "lab/lab_model.h"
#include "platform/wmi/wmi_object.h"

namespace quenlar {

std::vector<TWmiObject> LabOperatingSystems(const TLabHost& host);
std::vector<TWmiObject> LabComputerSystems(const TLabHost& host, bool partOfDomain);
std::vector<TWmiObject> LabComputerSystemProducts(const TLabHost& host);
std::vector<TWmiObject> LabSystemEnclosures(const TLabHost& host);
std::vector<TWmiObject> LabNetworkAdapterConfigurations(const TLabHost& host);
std::vector<TWmiObject> LabProcessors(const TLabHost& host);
std::vector<TWmiObject> LabLogicalDisks(const TLabHost& host);
std::vector<TWmiObject> LabServices(const TLabHost& host);

// "yyyymmddHHMMSS.000000+000"; empty for an unset or impossible date.
std::string LabCimDateTime(const TLabDateTime& when);
// The role names of the server-type bits, in bit order.
std::vector<std::string> LabRoleNames(std::uint32_t serverType);

}  // namespace quenlar
