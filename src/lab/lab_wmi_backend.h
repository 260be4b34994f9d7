#pragma once
// The WMI of lab hosts: root\cimv2 from their facts and root\default with the registry
// provider over their hives, with the hosts' faults applied.
#include <memory>

#include "lab/current_lab.h"
#include "platform/wmi/wmi_connector.h"

namespace quenlar {

// Connecting raises 0x800706BA for an unknown or offline host, the host's configured WMI error,
// and 0x8004100E for a namespace other than root\cimv2 and root\default.
std::shared_ptr<TWmiConnector> LabWmiConnector(std::shared_ptr<TLabNetwork> lab);

}  // namespace quenlar
