#pragma once
// WMI's registry provider (StdRegProv) on a lab host. It reads the host's hives itself, not
// through the host's remote-registry service, so the two fail independently: `registry_denied`
// refuses remote registry connections, `wmi_registry_denied` every provider call (5). Each call
// waits the host's delay once, as one WMI method call crosses the network once.
#include <memory>

#include "lab/lab_model.h"
#include "platform/wmi/wmi_services.h"

namespace quenlar {

std::shared_ptr<TStdRegProv> LabWmiRegistryProvider(std::shared_ptr<const TLabHost> host,
                                                    TRegProvArch arch);

}  // namespace quenlar
