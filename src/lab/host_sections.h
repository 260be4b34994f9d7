#pragma once
// The readers of the sections of a host file, shared by the files of the host reader.
#include <filesystem>
#include <string>

#include "lab/lab_fields.h"
#include "lab/lab_model.h"

namespace quenlar {

struct TLabHostReadContext {
  std::filesystem::path file;
  std::filesystem::path overridesDir;  // "<NAME>.d" beside the file
};

// Shared typed fields: an empty or absent address is 0, an empty or absent MAC is 0.
std::uint32_t LabAddressField(TLabFields& fields, std::string_view key, bool required);
std::uint64_t LabMacField(TLabFields& fields, std::string_view key);

void ReadHostSection(TLabFields& fields, TLabHost& host);
void ReadServerSection(TLabFields& fields, TLabServerInfo& server);
void ReadOsSection(TLabFields& fields, TLabOs& os);
void ReadHardwareSection(TLabFields& fields, TLabHardware& hardware);
void ReadUserSection(TLabFields& fields, TLabUser& user);
void ReadClusterSection(TLabFields& fields, TLabCluster& cluster);
void ReadFaultsSection(TLabFields& fields, TLabFaults& faults);

TLabProcessor ReadProcessorSection(TLabFields& fields);
TLabDisk ReadDiskSection(TLabFields& fields);
TLabAdapter ReadAdapterSection(TLabFields& fields);
TLabService ReadServiceSection(TLabFields& fields, const std::string& name);
TLabShare ReadShareSection(TLabFields& fields, const std::string& name,
                           const TLabHostReadContext& context);
// view is 0 when the file leaves it to the host's architecture.
TLabSoftware ReadSoftwareSection(TLabFields& fields);

void ReadOverridesSection(TLabFields& fields, const TLabHostReadContext& context,
                          TLabOverrides& overrides);

}  // namespace quenlar
