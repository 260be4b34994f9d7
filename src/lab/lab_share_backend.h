#pragma once
// The shares of a lab's hosts: the shares their facts list and the implicit administrative
// shares (ADMIN$, IPC$ and X$ for every fixed drive), with the free space of their drives from
// the hosts' [Disk.N] facts; names the lab does not know go on to `network`. docs/lab_format.md
// tells which folder each share serves.
#include <memory>

#include "lab/current_lab.h"
#include "platform/files/share_backend.h"

namespace quenlar {

std::shared_ptr<TShareBackend> LabShareBackend(std::shared_ptr<TLabNetwork> lab,
                                               std::shared_ptr<TShareBackend> network);

}  // namespace quenlar
