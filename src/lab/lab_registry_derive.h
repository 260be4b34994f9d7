#pragma once
// The pieces of a lab host's derived hives, one area of the machine each.
#include <cstddef>
#include <string>

#include "lab/lab_model.h"
#include "platform/registry/hive_key.h"

namespace quenlar {

// Operating system, computer name, environment, processors, memory, BIOS and cluster.
void DeriveSystemKeys(const TLabHost& host, THiveKey& machine);
// TCP/IP parameters and interfaces, network cards and services.
void DeriveNetworkKeys(const TLabHost& host, THiveKey& machine);
// Uninstall entries of both registry views.
void DeriveSoftwareKeys(const TLabHost& host, THiveKey& machine);
// The logged-on user: Winlogon defaults and the user's volatile environment.
void DeriveUserKeys(const TLabHost& host, THiveKey& machine, THiveKey& users);

// Stable names derived from the facts, so a host shows the same keys on every load.
std::string LabUserSid(const TLabHost& host);
std::string LabAdapterGuid(const TLabHost& host, std::size_t index);

}  // namespace quenlar
