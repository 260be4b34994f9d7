#pragma once
// The "root\cimv2" classes of a lab host: the same classes, property names and CIM types the
// local provider gives, with values derived from the host's facts and the host's WMI overrides
// merged on top, so the collection reads a lab host exactly as it reads this computer.
#include <string>
#include <vector>

#include "lab/lab_model.h"
#include "platform/wmi/wmi_object.h"

namespace quenlar {

// The instances of a class of "root\cimv2" on a lab host, derived from its facts with the
// host's WMI overrides merged on top; `known` is false for a class the lab does not model and
// the overrides do not give. `domain` is the host's lab domain when the caller has it: a
// workgroup makes the host a standalone computer; without it the host is taken as a domain
// member.
std::vector<TWmiObject> LabWmiClass(const TLabHost& host, const std::string& className, bool& known,
                                    const TLabDomain* domain = nullptr);

}  // namespace quenlar
