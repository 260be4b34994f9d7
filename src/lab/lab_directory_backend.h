#pragma once
// The lab's directory servers for serverless directory paths: a path whose DC= components name a
// lab domain's DNS name binds to that domain's controller, at the URI its running server recorded
// in the lab's run folder, or at port 389 of the controller's lab address when none is recorded.
#include <memory>

#include "lab/current_lab.h"
#include "platform/directory/directory_server_backend.h"

namespace quenlar {

std::shared_ptr<TDirectoryServerBackend> LabDirectoryServerBackend(
    std::shared_ptr<TLabNetwork> lab);

}  // namespace quenlar
