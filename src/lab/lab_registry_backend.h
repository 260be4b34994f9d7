#pragma once
// The registry of lab hosts: their hives, read-only, with the hosts' faults applied.
#include <memory>

#include "lab/current_lab.h"
#include "platform/registry/registry_connector.h"

namespace quenlar {

// Connecting fails with 53 for an unknown or offline host and 5 for a host that denies its
// registry.
std::shared_ptr<TRegistryConnector> LabRegistryConnector(std::shared_ptr<TLabNetwork> lab);

// A lab host's hives as a read-only store, with no fault applied. With `answerDelay` every read
// waits the host's delay, as each call of the remote registry crosses the network.
std::shared_ptr<TRegistryBackend> LabHiveStore(const std::shared_ptr<const TLabHost>& host,
                                               bool answerDelay);

}  // namespace quenlar
