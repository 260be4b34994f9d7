#pragma once
// Reads an extra-WMI-instances file of a host's overrides folder (format in docs/lab_format.md):
//   [Win32_LogicalDisk]            one section per instance, sections may repeat
//   DeviceID : string = Z:         a typed scalar
//   ChassisTypes : uint16[] = {2, 10}
//   Tags : string[] = {"a", "b \"quoted\""}
//   VolumeName : string            no "=": the property is null
#include <filesystem>
#include <vector>

#include "lab/lab_model.h"

namespace quenlar {

std::vector<TLabWmiInstance> ReadLabWmiFile(const std::filesystem::path& file);

// "uint32" → 19 and back; -1 and "" for what is not a CIM type the lab accepts.
int LabCimTypeFromName(std::string_view name);
std::string LabCimTypeName(int cimType);

}  // namespace quenlar
