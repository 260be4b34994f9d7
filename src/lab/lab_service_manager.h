#pragma once
// The service control manager of a lab host: service states from the host's service facts.
#include <memory>
#include <string>

#include "platform/services/service_manager.h"

namespace quenlar {

// nullptr with `error` 1722 for an unknown or offline host, 5 when the host denies its service
// manager; otherwise `error` is 0. Accepts "NAME", "\\NAME" or the host's dotted address.
std::unique_ptr<TServiceManager> OpenLabServiceManager(const std::string& computer, int& error);

}  // namespace quenlar
