#pragma once
// The registry of lab hosts: their hives, read-only, with the hosts' faults applied.
#include <memory>

#include "lab/current_lab.h"
#include "platform/registry/registry_connector.h"

namespace quenlar {

// Connecting fails with 53 for an unknown or offline host and 5 for a host that denies its
// registry.
std::shared_ptr<TRegistryConnector> LabRegistryConnector(std::shared_ptr<TLabNetwork> lab);

}  // namespace quenlar
