/*
 * Wires the lab into the process's backend table. LabRouteBackends makes one lab backend per
 * facility and gives the facilities that the lab partly leaves to the network the matching backend
 * of the non-lab route. WithLab puts that route and the lab network into a copy of a table.
 * Install and remove each publish a fresh immutable table through SetBackendTable, built from
 * CurrentBackends.
 */
#include "lab/lab_backends.h"

#include "lab/lab_directory_backend.h"
#include "lab/lab_name_table_backend.h"
#include "lab/lab_netapi_backend.h"
#include "lab/lab_network_backends.h"
#include "lab/lab_registry_backend.h"
#include "lab/lab_service_manager.h"
#include "lab/lab_share_backend.h"
#include "lab/lab_winnt_backend.h"
#include "lab/lab_wmi_backend.h"
#include "platform/system/process_context.h"

namespace quenlar {

TRouteBackends LabRouteBackends(const std::shared_ptr<TLabNetwork>& lab,
                                const TRouteBackends& network) {
  TRouteBackends route;
  route.registry = LabRegistryConnector(lab);
  route.wmi = LabWmiConnector(lab);
  route.netServer = LabNetServerBackend(lab);
  route.services = LabServiceManagerBackend(lab);
  // Each of these receives the matching network backend to pass on what the lab itself does not
  // answer.
  route.names = LabNameBackend(lab, network.names);
  route.echo = LabEchoBackend(lab, network.echo);
  route.arp = LabArpBackend(lab, network.arp);
  route.shares = LabShareBackend(lab, network.shares);
  route.winnt = LabWinNTContainerBackend(lab);
  route.directory = LabDirectoryServerBackend(lab);
  route.nameTable = LabNameTableBackend(lab, network.nameTable);
  return route;
}

TBackendTable WithLab(TBackendTable table, std::shared_ptr<TLabNetwork> lab) {
  // Built from `other` rather than the current lab route, so installing again replaces the lab
  // instead of wrapping one lab route around another.
  table.lab = LabRouteBackends(lab, table.other);
  table.labHosts = std::move(lab);
  return table;
}

std::shared_ptr<TLabNetwork> InstallLabBackends() {
  return InstallLabBackends(ProcessContext()->settings.labDirectory);
}

std::shared_ptr<TLabNetwork> InstallLabBackends(const std::filesystem::path& directory) {
  auto lab = std::make_shared<TLabNetwork>(directory);
  SetBackendTable(std::make_shared<const TBackendTable>(WithLab(*CurrentBackends(), lab)));
  return lab;
}

void RemoveLabBackends() {
  TBackendTable table = *CurrentBackends();
  // The lab route falls back to the plain route, and a null labHosts leaves no lab roster.
  table.lab = table.other;
  table.labHosts = nullptr;
  SetBackendTable(std::make_shared<const TBackendTable>(std::move(table)));
}

}  // namespace quenlar
