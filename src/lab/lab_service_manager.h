#pragma once
// The service control manager of lab hosts: service states from the hosts' service facts.
#include <memory>

#include "lab/current_lab.h"
#include "platform/services/service_manager_backend.h"

namespace quenlar {

// Opening fails with 1722 for an unknown or offline host and 5 when the host denies its
// service manager. Accepts "NAME", "\\NAME" or the host's dotted address.
std::shared_ptr<TServiceManagerBackend> LabServiceManagerBackend(std::shared_ptr<TLabNetwork> lab);

}  // namespace quenlar
