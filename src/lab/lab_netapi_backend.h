#pragma once
// The network-management answers of a lab network: a host's server information and disk
// drives, and a lab domain's browse list. Server names may be "NAME", "\\NAME" or the host's
// dotted address.
//   ServerGetInfo   53 for an unknown or offline host.
//   ServerDiskEnum  53 for an unknown or offline host, 5 when the host refuses its
//                   administrative shares.
//   ServerEnum      the online members of a lab domain or workgroup whose type has a bit of
//                   `typeMask`, in member order; an empty domain is the lab's home domain. 6118
//                   when there is no such domain.
#include <memory>

#include "lab/current_lab.h"
#include "platform/netapi/net_server_backend.h"

namespace quenlar {

std::shared_ptr<TNetServerBackend> LabNetServerBackend(std::shared_ptr<TLabNetwork> lab);

}  // namespace quenlar
