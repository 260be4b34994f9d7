#pragma once
// The services of a lab host as every view shows them (WMI, registry, service manager): its
// service facts, plus the cluster service a cluster member runs even when its facts leave it
// out, so the views never disagree about whether the host is clustered.
#include <cstdint>
#include <optional>
#include <string_view>

#include "lab/lab_model.h"

namespace quenlar {

// The cluster service of a cluster member whose facts do not list one; nothing otherwise.
std::optional<TLabService> LabImpliedClusterService(const TLabHost& host);

// The service type as Windows numbers it: 1 kernel driver, 0x10 own process, 0x20 shared
// process (an svchost service).
std::uint32_t LabServiceType(const TLabService& service);

// The host's service of this name (letter case ignored), the implied one included.
std::optional<TLabService> FindLabService(const TLabHost& host, std::string_view name);

}  // namespace quenlar
