#pragma once
// Plugs the lab into the platform's backend table: the lab route answers for the hosts of a lab
// network, from their facts (registry hives, WMI, servers, services, addresses) with their
// faults applied. Programs and tests that want the lab install it once, after the process
// context; the lab folder is the settings' QUENLAR_LAB_DIR unless one is given.
#include <filesystem>
#include <memory>

#include "lab/current_lab.h"
#include "platform/routing/backend_table.h"

namespace quenlar {

// One backend per facility for the hosts of `lab`. What the lab leaves to the network itself
// goes on to `network` (the route of any other computer): the echoes and ARP of online hosts
// and, until the lab serves its own shares, the mounted shares.
TRouteBackends LabRouteBackends(const std::shared_ptr<TLabNetwork>& lab,
                                const TRouteBackends& network);
// `table` with `lab` as the roster and answer of its lab route.
TBackendTable WithLab(TBackendTable table, std::shared_ptr<TLabNetwork> lab);

// Installs the lab of the process settings' folder, or of `directory`, into the process
// context, and returns its network.
std::shared_ptr<TLabNetwork> InstallLabBackends();
std::shared_ptr<TLabNetwork> InstallLabBackends(const std::filesystem::path& directory);
// The lab route answers as any other computer again, and no name is a lab host.
void RemoveLabBackends();

}  // namespace quenlar
