#pragma once
// Merges a host's WMI override instances over the derived instances of one class
// (rules in docs/lab_format.md, "Overrides: WMI instance files").
#include <string>
#include <vector>

#include "lab/lab_model.h"
#include "platform/wmi/wmi_object.h"

namespace quenlar {

// The typed value of an override property; a value that does not parse as its type (only
// hand-built data can hold one) is null rather than a guess.
TWmiValue LabWmiValue(const TLabWmiProperty& property);

// `keyNames`: the class's key properties (none for a class the lab does not model: every
// override of it is added). `singleInstance`: the class has one instance per computer, so an
// override that leaves out key properties still means that instance.
void MergeLabWmiOverrides(const std::vector<TLabWmiInstance>& overrides,
                          const std::string& className, const std::vector<std::string>& keyNames,
                          bool singleInstance, std::vector<TWmiObject>& instances);

}  // namespace quenlar
